// The key table against the screen: every binding reaches its keys in its context, its hint is
// drawn where the footer and the overlays put it, and each help line names exactly the keys of
// the bindings the table gives it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "term/buffer.hpp"
#include "term/buffer_text.hpp"
#include "texts/fixture.hpp"
#include "texts/key_bindings.hpp"
#include "views/frame.hpp"
#include "views/layout.hpp"
#include "views/overlay.hpp"

namespace qv {
namespace {

using qv::testing::make_app;
using qv::testing::row_text;
using qv::testing::sample;
using term::KeyCode;

// The frame is wider than kWideLayoutColumns and wide enough for the longest footer to fit on one
// row. The footer tests search that row for whole hints, so a narrower buffer that cut the row
// would fail them.
constexpr std::uint16_t kWidth = 200;
constexpr std::uint16_t kHeight = 60;

// Renders a whole frame, overlays included, into a fresh buffer at a fixed size, so nothing from
// an earlier drawing can be left in the cells. The app is taken by mutable reference because
// render_frame gets it that way.
term::Buffer draw(TerminalApp& app) {
    term::Buffer buf(term::Rect{0, 0, kWidth, kHeight});
    render_frame(buf, app, draw_overlays);
    return buf;
}

// Builds a new app for the view, so no state passes between views, and reads the last row of the
// frame, row 59 of 0 to 59.
std::string footer(ViewId view) {
    TerminalApp app = make_app(sample(), view);
    return row_text(draw(app), kHeight - 1);
}

// The keys a match stands for: its code, or the first and last of its characters.
std::vector<term::KeyEvent> probes(const KeyMatch& m) {
    std::vector<term::KeyEvent> out;
    // Two events come out even when both ends are the same, or when the match is a named key; the
    // repeat only checks the same key twice. For a range, the characters between the ends are not
    // tried.
    for (char32_t c : {m.first, m.last}) {
        term::KeyEvent k;
        k.code = m.code;
        // A character counts only for KeyCode::Char. For a named key it is set to 0, so the event
        // does not carry whatever first and last hold.
        k.ch = m.code == KeyCode::Char ? c : 0;
        if (m.ctrl) k.modifiers = term::ModCtrl;
        out.push_back(k);
    }
    return out;
}

// Looks every binding up by its own keys and compares addresses, not contents. If another binding
// with the same key, context and view is found first, the lookup returns that one and the test
// fails, so a shadowed binding cannot go unnoticed.
TEST(KeyTable, EveryBindingIsTheOneItsKeysFindInItsContextAndViews) {
    for (const KeyBinding& b : key_bindings()) {
        for (const KeyMatch& m : b.keys.keys()) {
            for (const ViewId v : kViewIds) {
                // Views the binding does not serve are skipped, since the same key may belong to
                // another binding there.
                if (!b.views.contains(v)) continue;
                for (const term::KeyEvent& k : probes(m))
                    EXPECT_EQ(find_key_binding(k, b.context, v), &b)
                        << "context " << static_cast<int>(b.context) << " " << view_name(v) << " key "
                        << static_cast<int>(k.code) << " " << static_cast<std::uint32_t>(k.ch);
            }
        }
    }
}

TEST(KeyTable, ControlCQuitsInEveryContextAndOtherKeysStayInTheirs) {
    // These events set the character and modifiers but not the code, so they rely on the default
    // code of a KeyEvent being the one that character bindings match.
    term::KeyEvent ctrl_c;
    ctrl_c.ch = U'c';
    ctrl_c.modifiers = term::ModCtrl;
    term::KeyEvent q;
    q.ch = U'q';
    for (const KeyContext c : {KeyContext::Palette, KeyContext::Prompt, KeyContext::Assistant, KeyContext::Filter,
                               KeyContext::Help, KeyContext::LaunchLog, KeyContext::Main}) {
        // A missing binding stops the test here, before the next line reads through the pointer.
        ASSERT_NE(find_key_binding(ctrl_c, c), nullptr);
        EXPECT_EQ(find_key_binding(ctrl_c, c)->action, KeyAction::Quit);
    }
    // q is typed in the palette and the filter line, closes the assistant and quits the main map.
    EXPECT_EQ(find_key_binding(q, KeyContext::Palette)->action, KeyAction::TypeChar);
    EXPECT_EQ(find_key_binding(q, KeyContext::Filter)->action, KeyAction::TypeChar);
    EXPECT_EQ(find_key_binding(q, KeyContext::Assistant)->action, KeyAction::Close);
    EXPECT_EQ(find_key_binding(q, KeyContext::Main)->action, KeyAction::Quit);
    // The launch log gives q no meaning, and the lookup answers null instead of falling back to
    // the main map, where q quits.
    EXPECT_EQ(find_key_binding(q, KeyContext::LaunchLog), nullptr);
}

// Walks the table twice for each view: first the hints shown on some views only, then those shown
// on all of them. The position runs on through both passes, so the shared hints must also come
// after the view's own.
TEST(KeyTable, EachHintIsOnTheFooterOfItsViewsInTableOrder) {
    for (const ViewId v : kViewIds) {
        const std::string row = footer(v);
        std::size_t at = 0;
        bool common = false;
        for (const KeyBinding& b : key_bindings()) {
            if (b.context != KeyContext::Main || !b.hint || !b.hint_views.contains(v) || b.hint_views == kAllViews)
                continue;
            // The spaces on both sides belong to the hint, so neighbours stand two spaces apart.
            // On the TF footer " e export " is found at byte 1 and is 10 bytes long, so the search
            // for " b baseline " starts at byte 11, right where it begins.
            const std::string cap = " " + std::string(b.hint->key) + " " + std::string(b.hint->label) + " ";
            const std::size_t found = row.find(cap, at);
            ASSERT_NE(found, std::string::npos) << view_name(v) << ": " << cap << " after column " << at << "\n" << row;
            at = found + cap.size();
        }
        for (const KeyBinding& b : key_bindings()) {
            if (b.context != KeyContext::Main || !b.hint || b.hint_views != kAllViews) continue;
            // The first shared hint must follow the divider, and the later ones just a space. The
            // flag changes only after a hint has been found, so the divider is asked for once per
            // view.
            const std::string cap = (common ? " " : "│  ") + std::string(b.hint->key) + " " +
                                    std::string(b.hint->label) + " ";
            const std::size_t found = row.find(cap, at);
            ASSERT_NE(found, std::string::npos) << view_name(v) << ": " << cap << "\n" << row;
            at = found + cap.size();
            common = true;
        }
    }
}

// Compares the whole row, which also catches an extra hint that the in-order search above would
// step over.
TEST(KeyTable, FootersReadAsDesigned) {
    // TF shows export before baseline and Changes the reverse. As hints follow table order, one
    // row for each hint could not give both, so at least one of them comes from more than one
    // binding.
    const std::pair<ViewId, const char*> cases[] = {
        {ViewId::Health, " Enter go to  y copy check  L launch log  r refresh "},
        {ViewId::Graph, " Enter follow  Bksp back  ←/→ pan  e export "},
        {ViewId::Topics, " Enter follow  i inspect  t message TF  e export "},
        {ViewId::Nodes, " Enter follow  d param diff  e export "},
        {ViewId::TF, " e export  b baseline "},
        {ViewId::Changes, " b baseline  e export "},
        {ViewId::Results, " s status  g run check  c cancel  a attach "},
        {ViewId::Playback, " p play  Space pause  ←/→ seek  x stop "},
        {ViewId::Capture, " e export  v raw "},
        {ViewId::Project, " n plan  f conclude  g run  u task "},
    };
    for (const auto& [view, hints] : cases) {
        // Padding up to the frame's width is cut before comparing, which is why the expected text
        // ends right after "quit" without the hint's own closing space.
        std::string row = footer(view);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        EXPECT_EQ(row, " " + std::string(hints) + "│  : command  / filter  Tab pane  ? keys  q quit") << view_name(view);
    }
}

TEST(KeyTable, OverlayKeyLinesReadAsDesigned) {
    EXPECT_EQ(context_key_hints(KeyContext::LaunchLog),
              "/ search · e/w/a severity · c context · f full · r refresh · PgUp/PgDn page · j/k scroll · ←/→ pan · "
              "Esc close");
    EXPECT_EQ(context_key_hints(KeyContext::Palette), "↑/↓ choose · Enter runs · Esc closes");
    EXPECT_EQ(context_key_hints(KeyContext::ExperimentForm), "Enter continues / saves · Esc cancels");
    // The separator can be chosen by the caller; the calls without one get " · ".
    EXPECT_EQ(context_key_hints(KeyContext::Prompt, "; "), "Enter prepares disclosure for review; Esc finishes editing");
    EXPECT_EQ(context_key_hints(KeyContext::Filter), "Enter apply · Esc clear");
    const std::vector<std::string> assistant = {
        "C connect AI with masked setup · m enable/disable · l managed login separately",
        "S sets up ChatGPT subscription · s attach selection · i prompt",
        "y approve once · n deny · c cancel · p connection · d models",
        "t tool probe · u account (provider actions require review)",
        "w request isolated worker · K checkpoint · r validate resume (fresh consent required)",
        "e raw evidence · v raw state · PgUp/PgDn scroll · Esc / A close",
    };
    // The count is checked first, so a hint line added to the table but not listed here fails, and
    // the loop asks for no line beyond those that exist.
    ASSERT_EQ(context_hint_line_count(KeyContext::Assistant), assistant.size());
    for (std::size_t i = 0; i < assistant.size(); ++i)
        EXPECT_EQ(context_key_hints(KeyContext::Assistant, " · ", static_cast<std::uint8_t>(i)), assistant[i]);
}

TEST(KeyTable, HelpScreenReadsAsDesigned) {
    // The text is compared byte for byte, blank lines included. The backquotes that marked_keys
    // looks for in help_words do not appear in it, so they must not reach the reader.
    EXPECT_EQ(help_text(),
              "WORKSPACE CONTROLS\n\n"
              "1–9, 0 select view (1 Health)    [ / ] previous / next view · click a view in the rail\n"
              ": command palette: views, problems, topics, nodes, frames and actions\n"
              "Health: Enter or g goes to the problem's topic or frame; y copies its check command\n"
              "Below 100 columns one pane shows at a time: Tab switches, Esc returns to the list\n"
              "↑ / ↓ or j / k select row; Tab switches navigator/inspector\n"
              "/ search name or typed ID; Enter applies; Esc clears filter\n"
              "Tab, ↑/↓ choose connection; Enter follows; Backspace returns\n"
              "PgUp / PgDn scroll details; Home / End select first / last\n"
              "Graph: ← / → pan long connections\n"
              "b switches baseline/current; Results: s cycles status filter; g runs check; c cancels\n"
              "Topics: i inspects messages; t queries message-time TF\n"
              "Nodes: d compares declared/live parameters\n"
              "Project: r refreshes source; u refreshes task\n"
              "v toggles raw data; e exports selected entity evidence\n"
              "r requests capture refresh; L opens the owned launch log\n"
              "Playback: p starts the configured recording; Space pauses/resumes; x stops\n"
              "q quits UI; it stops a launch started by this invocation, but not a detached owned player\n"
              "\nSaved sessions remain point-in-time evidence. Live refresh is\n"
              "backend-driven; the terminal does not subscribe to all payloads.\n\nAny key closes help.");
    // The narrow-screen line names the width the layout switches at.
    EXPECT_NE(help_text().find("Below " + std::to_string(kWideLayoutColumns) + " columns"), std::string::npos);
}

TEST(KeyTable, HelpScreenIsDrawnFromTheHelpText) {
    TerminalApp app = make_app(sample());
    // The overlay is set by hand instead of by a key press, so this test depends on drawing alone
    // and not on the key table.
    app.screen.overlay = HelpOverlay{};
    const term::Buffer buf = draw(app);
    // The help panel's inner area starts one cell inside its rectangle (width / 8, height / 8).
    const std::uint16_t x = kWidth / 8 + 1;
    // With a 200 by 60 frame the inner area starts at column 200 / 8 + 1 = 26 and row 60 / 8 + 1 =
    // 8, by integer division. These must change together with the panel's placement.
    const std::uint16_t y = kHeight / 8 + 1;
    std::size_t row = 0;
    // The bound includes the size itself, so a text ending in a newline would still give its last,
    // empty line. After the final line start becomes size + 1, which ends the loop.
    for (std::size_t start = 0; start <= help_text().size(); ++row) {
        std::size_t end = help_text().find('\n', start);
        if (end == std::string::npos) end = help_text().size();
        const std::string line = help_text().substr(start, end - start);
        // Only the start of the row is compared, because the rest of the panel and the frame
        // follow the text. For a blank help line this holds whatever is drawn there.
        EXPECT_TRUE(row_text(buf, static_cast<std::uint16_t>(y + row), x).starts_with(line)) << line;
        start = end + 1;
    }
}

// The keys a help line's words mark between backquotes, as key presses: "1–9" stands for each
// digit of the range, and a name for its key.
std::vector<term::KeyEvent> marked_keys(std::string_view words) {
    // The std::less<> comparator lets find take a string_view without building a string first.
    static const std::map<std::string, KeyCode, std::less<>> names = {
        {"Enter", KeyCode::Enter}, {"Esc", KeyCode::Esc},   {"Tab", KeyCode::Tab},      {"Backspace", KeyCode::Backspace},
        {"PgUp", KeyCode::PageUp}, {"PgDn", KeyCode::PageDown}, {"Home", KeyCode::Home}, {"End", KeyCode::End},
        {"↑", KeyCode::Up},        {"↓", KeyCode::Down},    {"←", KeyCode::Left},       {"→", KeyCode::Right},
    };
    std::vector<term::KeyEvent> out;
    auto key = [](KeyCode code, char32_t ch) {
        term::KeyEvent k;
        k.code = code;
        k.ch = ch;
        return k;
    };
    // Each round handles one pair of backquotes, and the next search starts after the closing one.
    // An opening mark without a partner ends the scan and keeps the keys found so far.
    for (std::size_t open = words.find('`'); open != std::string_view::npos; open = words.find('`', open)) {
        const std::size_t close = words.find('`', open + 1);
        if (close == std::string_view::npos) break;
        const std::string_view mark = words.substr(open + 1, close - open - 1);
        open = close + 1;
        // Names are tried before the length tests, so an arrow, which is several bytes long in
        // UTF-8, is settled here.
        if (auto it = names.find(mark); it != names.end()) {
            out.push_back(key(it->second, 0));
        } else if (mark == "Space") {
            out.push_back(key(KeyCode::Char, U' '));
        } else if (mark.size() == 5 && mark.substr(1, 3) == "–") {
            for (char c = mark[0]; c <= mark[4]; ++c) out.push_back(key(KeyCode::Char, static_cast<char32_t>(c)));
        } else if (mark.size() == 1) {
            out.push_back(key(KeyCode::Char, static_cast<char32_t>(mark[0])));
        } else {
            out.push_back(key(KeyCode::F, 0));  // no key: reported as a key nobody binds
        }
    }
    return out;
}

// What is wrong between a table's help words and its bindings: a line not introduced exactly
// once, a marked key that no binding of that line has, and a binding of a line none of whose
// keys the line marks. Empty when they agree.
std::vector<std::string> help_mismatches(std::span<const KeyBinding> table) {
    std::vector<std::string> out;
    // Turns each index into a HelpLine, so the enumerators must run from 0 without gaps and
    // kHelpLineCount must grow with them.
    for (std::size_t i = 0; i < kHelpLineCount; ++i) {
        const auto line = static_cast<HelpLine>(i);
        const std::string where = "help line " + std::to_string(i);
        std::vector<const KeyBinding*> introducing;
        for (const KeyBinding& b : table)
            if (!b.help_words.empty() && b.help.first() == line) introducing.push_back(&b);
        // Without exactly one introducing binding there is no single set of words to check, so the
        // line is reported once and its keys are skipped.
        if (introducing.size() != 1) {
            out.push_back(where + ": introduced " + std::to_string(introducing.size()) + " times");
            continue;
        }
        const std::vector<term::KeyEvent> marked = marked_keys(introducing.front()->help_words);
        if (marked.empty()) out.push_back(where + ": names no key");
        for (const term::KeyEvent& k : marked) {
            // The first direction: a marked key needs some binding that both belongs to this line
            // and matches it. A binding for the same key on another line does not count.
            const bool bound = std::any_of(table.begin(), table.end(), [&](const KeyBinding& b) {
                return b.help.contains(line) && b.matches(k);
            });
            if (!bound) out.push_back(where + ": names a key no binding of the line has");
        }
        // The opposite direction: every binding given to the line must have at least one key
        // marked in its words. One is enough, so a binding with several keys need not have them
        // all named.
        for (const KeyBinding& b : table) {
            if (!b.help.contains(line)) continue;
            const bool named = std::any_of(marked.begin(), marked.end(), [&](const term::KeyEvent& k) { return b.matches(k); });
            if (!named) out.push_back(where + ": a binding whose keys it does not name");
        }
    }
    return out;
}

TEST(KeyTable, EachHelpLineNamesTheKeysOfItsBindings) {
    const std::vector<std::string> wrong = help_mismatches(key_bindings());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(wrong.empty()) << wrong.front();
}

// Tests the checker itself: each case spoils one binding in its own copy of the table and expects
// a complaint. Without this, a help_mismatches that returned nothing would let the test above
// pass.
TEST(KeyTable, AKeyOnlyInTheTableOrOnlyInTheHelpIsCaught) {
    const std::vector<KeyBinding> table(key_bindings().begin(), key_bindings().end());
    // Returns a pointer into the vector it is given, to the first match in table order, so the
    // caller can edit that copy in place. It stays valid because the copies are not resized.
    auto find = [&](std::vector<KeyBinding>& t, KeyContext context, char32_t c) {
        term::KeyEvent k;
        k.ch = c;
        for (KeyBinding& b : t)
            if (b.context == context && b.matches(k)) return &b;
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type needs.
        return static_cast<KeyBinding*>(nullptr);
    };
    // "i" moved to "I" in the table: the help still says i.
    std::vector<KeyBinding> moved = table;
    find(moved, KeyContext::Main, U'i')->keys = {KeyMatch{KeyCode::Char, U'I', U'I'}};
    EXPECT_FALSE(help_mismatches(moved).empty());
    // A binding given the Topics line that the line does not name.
    std::vector<KeyBinding> unnamed = table;
    // The Topics words mark i and t, so v becomes a binding whose keys the line does not name.
    find(unnamed, KeyContext::Main, U'v')->help = {HelpLine::Topics};
    EXPECT_FALSE(help_mismatches(unnamed).empty());
    // Words that lose their key, or a line nobody introduces.
    std::vector<KeyBinding> prose = table;
    // The new words have no backquotes, so marked_keys finds nothing in them even though they
    // still read as help.
    find(prose, KeyContext::Main, U'd')->help_words = "Nodes: compares declared/live parameters";
    EXPECT_FALSE(help_mismatches(prose).empty());
    std::vector<KeyBinding> missing = table;
    // Empty words make the binding introduce no line, so its line is counted as introduced 0
    // times.
    find(missing, KeyContext::Main, U'd')->help_words = {};
    EXPECT_FALSE(help_mismatches(missing).empty());
}

}  // namespace
}  // namespace qv
