// What the loading frame does with each event: Ctrl+C quits at once, q only while nothing typed
// before it may have opened an input, and everything else is kept in order, a press with the
// view it hit on the loading frame.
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
