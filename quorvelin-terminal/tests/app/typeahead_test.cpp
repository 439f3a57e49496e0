// What the loading frame does with each event: Ctrl+C quits at once, q only while nothing typed
// before it may have opened an input, and everything else is kept in order, a press with the
// view it hit on the loading frame.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "app/key_handlers.hpp"
#include "app/key_map.hpp"
#include "app/typeahead.hpp"
#include "app_fixture.hpp"
#include "texts/key_bindings.hpp"
#include "views/frame.hpp"
#include "views/overlay.hpp"

namespace qv {
namespace {

using testing::key_char;
using testing::key_code;

TEST(Typeahead, QQuitsAtOnceOnlyWhileNothingBeforeItMayHaveOpenedAnInput) {
    const term::KeyEvent ctrl_c = key_char(U'c', term::ModCtrl);
    struct Case {
        const char* name;
        std::vector<term::KeyEvent> before;
        bool q_quits;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, true},
        {"a view digit, motions, a request key", {key_char(U'3'), key_char(U'j'), key_code(term::KeyCode::Down), key_char(U'r')}, true},
        {"the filter line", {key_char(U'/')}, false},
        {"the palette", {key_char(U':')}, false},
        {"the help, which any key closes", {key_char(U'?')}, false},
        {"the assistant, where q closes it", {key_char(U'A')}, false},
        {"the launch log", {key_char(U'L')}, false},
        {"Project's plan form", {key_char(U'0'), key_char(U'n')}, false},
        {"a form's key in any view: the start view is not known yet", {key_char(U'f')}, false},
        {"Enter, which opens the launch log on a launch problem", {key_code(term::KeyCode::Enter)}, false},
        {"the filter line closed again: q still waits, as the line's keys cannot be told apart",
         {key_char(U'/'), key_char(U'x'), key_code(term::KeyCode::Enter)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalApp loading;
        loading.session_loading = true;
        Typeahead typed;
        for (const term::KeyEvent& k : c.before) ASSERT_TRUE(typed.take(loading, k));
        EXPECT_EQ(loading.q_types_ahead, !c.q_quits);
        EXPECT_EQ(typed.take(loading, key_char(U'q')), !c.q_quits);
        EXPECT_EQ(typed.events().size(), c.before.size() + (c.q_quits ? 0 : 1)) << "every other key is kept";
        EXPECT_FALSE(typed.take(loading, ctrl_c)) << "Ctrl+C always quits";
    }
}

// The keys that make q wait are read from what their handlers do: on a session where every
// opener can open (a launch problem selected, a task attached, a launch log kept), each main-map
// key that leaves an overlay or an input line open in some view makes q wait, and each key that
// makes q wait opens one in some view.
TEST(Typeahead, TheKeysThatMakeQWaitAreThoseWhoseHandlersOpenAnInput) {
    std::set<std::string> opening;
    std::set<std::string> waiting;
    for (const KeyBinding& b : key_bindings()) {
        if (b.context != KeyContext::Main) continue;
        for (const KeyMatch& m : b.keys.keys()) {
            const term::KeyEvent key = m.code == term::KeyCode::Char ? key_char(m.first, m.ctrl ? term::ModCtrl : term::ModNone)
                                                                     : key_code(m.code);
            const std::string name = m.code == term::KeyCode::Char ? "char " + std::to_string(static_cast<unsigned>(m.first))
                                                                   : "code " + std::to_string(static_cast<unsigned>(m.code));
            if (may_open_input(key)) waiting.insert(name);
            for (const ViewId v : kViewIds) {
                if (!b.views.contains(v)) continue;
                testing::ChannelApp c(testing::sample(), v);
                rebuild_rows(c.app);
                if (v == ViewId::Health) {
                    c.app.rows = {NavRow{"problem:launch:x", "x", json{{"detector", "launch"}, {"target", "topic:/scan"}}}};
                    c.app.selected = 0;
                }
                handle_key(c.app, key);
                if (c.app.screen.any_overlay_open() || c.app.filter_editing) opening.insert(name);
            }
        }
    }
    EXPECT_FALSE(opening.empty());
    EXPECT_EQ(waiting, opening);
}

// What is open over the views: the overlay, and the input line within it or over the views.
std::set<std::string> open_layers(const TerminalApp& app) {
    std::set<std::string> open;
    if (app.screen.palette()) open.insert("palette");
    if (const AssistantOverlay* assistant = app.screen.assistant()) {
        open.insert("assistant");
        if (assistant->prompt_editing) open.insert("prompt line");
    }
    if (app.screen.form()) open.insert("experiment form");
    if (app.filter_editing) open.insert("filter line");
    if (app.screen.help_open()) open.insert("help");
    if (const LaunchLogOverlay* log = app.screen.log()) {
        open.insert("launch log");
        if (log->log_search_editing) open.insert("search line");
    }
    return open;
}

// Each handler row says what its handler opens in the context its keys are read in, not only
// from the main map: every key of every context is pressed there (the palette holding a query
// whose entry opens the help, the Health view on a launch problem), and an action opens
// something exactly when some press of it left open a layer that was not open before.
TEST(Typeahead, EachHandlerRowSaysWhatItOpensInTheContextOfItsKeys) {
    const auto typed = [](std::u32string_view text) {
        std::vector<term::KeyEvent> keys;
        for (const char32_t c : text) keys.push_back(key_char(c));
        return keys;
    };
    // The keys that open each context from the main map of the view they are typed in.
    struct Reach {
        KeyContext context;
        ViewId view;
        std::vector<term::KeyEvent> keys;
    };
    const std::vector<Reach> reaches = {
        {KeyContext::Palette, ViewId::Health, typed(U":show all keys")},
        {KeyContext::Prompt, ViewId::Health, typed(U"Ai")},
        {KeyContext::Assistant, ViewId::Health, typed(U"A")},
        {KeyContext::ExperimentForm, ViewId::Project, typed(U"n")},
        {KeyContext::Filter, ViewId::Health, typed(U"/")},
        {KeyContext::Help, ViewId::Health, typed(U"?")},
        {KeyContext::LogSearch, ViewId::Health, typed(U"L/")},
        {KeyContext::LaunchLog, ViewId::Health, typed(U"L")},
    };
    std::set<KeyAction> opening;
    std::set<KeyAction> pressed;
    const auto press = [&](const KeyBinding& b, ViewId view, const std::vector<term::KeyEvent>& before) {
        for (const KeyMatch& m : b.keys.keys()) {
            const term::KeyEvent key = m.any || m.first != m.last ? key_char(U'x')
                                       : m.code == term::KeyCode::Char ? key_char(m.first, m.ctrl ? term::ModCtrl : term::ModNone)
                                                                       : key_code(m.code);
            testing::ChannelApp c(testing::sample(), view);
            rebuild_rows(c.app);
            if (view == ViewId::Health) {
                c.app.rows = {NavRow{"problem:launch:x", "x", json{{"detector", "launch"}, {"target", "topic:/scan"}}}};
                c.app.selected = 0;
            }
            for (const term::KeyEvent& k : before) handle_key(c.app, k);
            const std::set<std::string> was = open_layers(c.app);
            handle_key(c.app, key);
            pressed.insert(b.action);
            for (const std::string& layer : open_layers(c.app))
                if (!was.contains(layer)) opening.insert(b.action);
        }
    };
    for (const KeyBinding& b : key_bindings()) {
        if (b.context == KeyContext::Always) continue;
        if (b.context == KeyContext::Main) {
            for (const ViewId v : kViewIds)
                if (b.views.contains(v)) press(b, v, {});
            continue;
        }
        const auto reach = std::find_if(reaches.begin(), reaches.end(), [&](const Reach& r) { return r.context == b.context; });
        ASSERT_NE(reach, reaches.end()) << "no way into context " << static_cast<int>(b.context);
        press(b, reach->view, reach->keys);
    }
    for (const KeyAction action : pressed)
        EXPECT_EQ(handler_opens(action) == Opens::OverlayOrInputLine, opening.contains(action))
            << "KeyAction " << static_cast<int>(action) << "'s handler row says otherwise";
}

TEST(Typeahead, APressKeepsTheViewItHitOnTheLoadingFrame) {
    TerminalApp loading;
    loading.session_loading = true;
    term::Buffer buf({0, 0, 120, 36});
    render_frame(buf, loading, draw_overlays);  // the frame the user clicks on
    Typeahead typed;
    // The rail's "7 Results" line, a heading, the navigator; a wheel turn.
    ASSERT_TRUE(typed.take(loading, term::MouseEvent{term::MouseKind::Down, term::MouseButton::Left, 5, 10, 0}));
    ASSERT_TRUE(typed.take(loading, term::MouseEvent{term::MouseKind::Down, term::MouseButton::Left, 5, 8, 0}));
    ASSERT_TRUE(typed.take(loading, term::MouseEvent{term::MouseKind::Down, term::MouseButton::Left, 40, 10, 0}));
    ASSERT_TRUE(typed.take(loading, term::MouseEvent{term::MouseKind::ScrollDown, term::MouseButton::None, 40, 10, 0}));
    ASSERT_EQ(typed.events().size(), 4u);
    EXPECT_EQ(typed.events()[0].clicked_view, ViewId::Results);
    EXPECT_EQ(typed.events()[1].clicked_view, std::nullopt);
    EXPECT_EQ(typed.events()[2].clicked_view, std::nullopt);
    EXPECT_FALSE(loading.q_types_ahead) << "a press opens no input";
}

}  // namespace
}  // namespace qv
