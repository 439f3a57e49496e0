/*
 * Draws whole frames into a cell buffer and checks what each overlay puts on the screen, down to
 * single cells and colours. A test sets app.screen.overlay, calls draw, and reads the buffer back
 * through row_text, column_of or screen; text-building functions such as launch_log_lines are also
 * called directly to check wording. Where rows of the view beneath matter, build_list_models runs
 * before drawing. One test goes further and replays the bytes written for a frame through a tiny
 * terminal model, so that buffer and real output are compared.
 */
#include <gtest/gtest.h>

#include "term/buffer.hpp"
#include "term/output.hpp"
#include "term/width.hpp"
#include "texts/fixture.hpp"
#include "views/colours.hpp"
#include "views/frame.hpp"
#include "app/list_models.hpp"
#include "views/overlay.hpp"
#include "term/buffer_text.hpp"

namespace qv {
namespace {

using namespace qv::testing;
using namespace ScreenColours;

// Returns a fresh buffer on each call, so a test that changes the app must draw again to see the
// effect. The truecolor flag stays set on the caller's app.
term::Buffer draw(TerminalApp& app, std::uint16_t w = 120, std::uint16_t h = 36) {
    app.truecolor = true;
    term::Buffer buf(term::Rect{0, 0, w, h});
    render_frame(buf, app, draw_overlays);
    return buf;
}

std::string screen(const term::Buffer& buf) {
    std::string out;
    // The newline after each row keeps a search from matching text that runs from the end of one
    // row into the next.
    for (std::uint16_t y = 0; y < buf.area().height; ++y) out += row_text(buf, y) + "\n";
    return out;
}

// The first column of row y whose cell holds `symbol`, or -1.
int column_of(const term::Buffer& buf, std::uint16_t y, std::string_view symbol) {
    for (std::uint16_t x = 0; x < buf.area().width; ++x)
        if (buf.cell(x, y)->symbol() == symbol) return x;
    // -1 is no valid column, so a missing symbol fails a comparison with the expected position.
    return -1;
}

std::vector<std::string> plain(const std::vector<term::Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.plain());
    return out;
}

// A launch-log page answering the viewer's default query.
json current_page(const char* extra = "{}") {
    // The three lines cover the edges of the number column and of the text: a seven-digit number,
    // a tab, a negative number, and a line with no "match" field.
    json page = json::parse(R"json({"path":"/ws/launch.log","query":"","severity":"all","context":0,"start":40,
        "matches":3,"shown_lines":90,"retained_lines":120,"coverage":"complete","sha256":"ab12","bytes":4096,
        "status":"ok","at_end":true,
        "lines":[{"number":41,"text":"ok line","severity":"info","match":false},
                 {"number":1234567,"text":"bad\tline","severity":"error","match":true},
                 {"number":-3,"text":"warned","severity":"warning"}]})json");
    // The merge patch overrides only the keys named in extra, and the default "{}" changes
    // nothing. A null value in extra would remove its key.
    page.merge_patch(json::parse(extra));
    json s = sample();
    s["runtime"]["launch_log_page"] = page;
    return s;
}

TEST(OverlayRenderTest, NothingOpenLeavesTheScreenUndimmed) {
    TerminalApp app = make_app(sample());
    build_list_models(app);
    const term::Buffer buf = draw(app);
    EXPECT_FALSE(app.screen.any_overlay_open());
    // Row 35 is the footer. Dimming would turn its background into ScreenBg, as the help test
    // below shows, so BarBg proves that no dimming took place.
    EXPECT_EQ(buf.cell(0, 35)->style.bg, BarBg);
}

TEST(OverlayRenderTest, HelpIsCentredOverADimmedScreenBelowTheHeader) {
    TerminalApp app = make_app(sample());
    build_list_models(app);
    app.screen.overlay = HelpOverlay{};
    const term::Buffer buf = draw(app);
    // 120 x 36: x 15, y 4, 90 x 27.
    EXPECT_EQ(column_of(buf, 4, "╭"), 15);
    EXPECT_NE(row_text(buf, 4).find("╭ Help ───"), std::string::npos);
    EXPECT_NE(row_text(buf, 5).find("│WORKSPACE CONTROLS"), std::string::npos);
    EXPECT_NE(screen(buf).find("Any key closes help."), std::string::npos);
    EXPECT_EQ(buf.cell(15 + 89, 4)->symbol(), "╮");
    // The last row of the panel is 4 + 27 - 1 = 30, just as its last column above is 15 + 90 - 1 =
    // 104.
    EXPECT_EQ(buf.cell(15, 30)->symbol(), "╰");
    // The column left of the panel is cleared; the footer row beneath is dimmed, the header is not.
    EXPECT_EQ(buf.cell(14, 10)->symbol(), " ");
    // A cleared cell has no background at all, which tells it apart from a dimmed one, whose
    // background is ScreenBg.
    EXPECT_FALSE(buf.cell(14, 10)->style.bg.has_value());
    const term::Cell* footer = buf.cell(2, 35);
    EXPECT_EQ(footer->style.fg, FaintColour);
    EXPECT_EQ(footer->style.bg, ScreenBg);
    EXPECT_FALSE(footer->style.bold);
    EXPECT_EQ(buf.cell(1, 0)->style.fg, AccentColour) << "the header keeps its colours";
    // Cell (16, 5) is the first one inside the border, so the panel paints its own background.
    EXPECT_EQ(buf.cell(16, 5)->style.bg, OverlayBg);
}

TEST(OverlayRenderTest, LaunchLogWaitsForItsPage) {
    TerminalApp app = make_app(sample());
    app.screen.overlay = LaunchLogOverlay{};
    const auto lines = plain(launch_log_lines(app));
    ASSERT_GE(lines.size(), 12u);
    // Only the fixed beginning is compared. The readiness value is taken from the line itself and
    // matches whatever it is, while a line shorter than the beginning makes substr throw.
    EXPECT_EQ(lines[0], "Parent: running · checks: passed · readiness: " +
                            lines[0].substr(std::string("Parent: running · checks: passed · readiness: ").size()));
    EXPECT_EQ(lines[1], "First error: [slam-2] [pid 42, 0.1] fatal");
    EXPECT_EQ(lines[2], "Child failures identified: 1 · pattern summary only");
    // The empty query leaves two spaces after "Search:". Values that come from the page read
    // "pending" or "unknown" until it arrives.
    EXPECT_EQ(lines[3], "Search:  · severity: all · context: 0 · matches: pending");
    EXPECT_EQ(lines[4], "Page start: pending · page lines: pending · filtered lines: pending · retained lines: pending");
    EXPECT_EQ(lines[5], "Coverage: pending");
    EXPECT_EQ(lines[6], "Source: /ws/launch.log");
    EXPECT_EQ(lines[7], "SHA-256: unknown · bytes: unknown");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "Loading retained log page…");
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "DECLARED READINESS CHECKS (observations; attribution unverified)");
    EXPECT_EQ(lines[13], "observations");
    // The viewer itself, inset by two cells.
    const term::Buffer buf = draw(app);
    EXPECT_NE(row_text(buf, 2).find("╭ Owned ROS launch log "), std::string::npos);
    EXPECT_EQ(column_of(buf, 2, "╭"), 2);
    // An inset of two on each side gives 116 x 32 cells from (2, 2), so the far corner is at 2 +
    // 116 - 1 = 117 and 2 + 32 - 1 = 33.
    EXPECT_EQ(buf.cell(117, 33)->symbol(), "╯");
}

// The launch log and the assistant clear the one column left of them; the column right of
// them shows the screen beneath, as it does without the overlay.
TEST(OverlayRenderTest, InsetOverlaysClearTheColumnLeftOfThemOnly) {
    for (const bool assistant : {false, true}) {
        TerminalApp app = make_app(sample());
        build_list_models(app);
        // Drawn before the overlay is set, as the reference for the column right of the panel.
        const term::Buffer beneath = draw(app);
        if (assistant) {
            app.screen.overlay = AssistantOverlay{};
        } else {
            app.screen.overlay = LaunchLogOverlay{};
        }
        const term::Buffer buf = draw(app);
        // Counts the rows where column 118 holds something. If the column were blank everywhere,
        // the comparison with the screen beneath could not tell clearing from leaving it alone.
        std::size_t drawn_right = 0;
        // Rows 2 to 33 are those of the inset panel on a screen of 36 rows.
        for (std::uint16_t y = 2; y < 34; ++y) {
            EXPECT_EQ(buf.cell(1, y)->symbol(), " ") << y << (assistant ? " assistant" : " log");
            EXPECT_FALSE(buf.cell(1, y)->style.bg.has_value()) << y;
            // Dimmed like the rest of the screen beneath, not blanked.
            EXPECT_EQ(buf.cell(118, y)->symbol(), beneath.cell(118, y)->symbol()) << y << (assistant ? " assistant" : " log");
            if (beneath.cell(118, y)->symbol() != " ") ++drawn_right;
        }
        EXPECT_GT(drawn_right, 0u);
    }
}

// The screen a terminal shows for the bytes of a full frame: each symbol where the cursor
// stands, the cursor moving on by the symbol's width (2 for a wide character).
std::vector<std::string> terminal_screen(const std::string& bytes, std::uint16_t w, std::uint16_t h) {
    // Starts as a blank screen, which is why a clear sequence needs no handling below.
    std::vector<std::string> cells(std::size_t{w} * h, " ");
    std::size_t x = 0, y = 0, pos = 0;
    while (pos < bytes.size()) {
        if (bytes[pos] == '\x1b') {
            // Knows only sequences that end in H (cursor), m (style) or J (clear). Another kind
            // would be read on to the next of these letters and swallow text, so a new sequence in
            // the output must be added here.
            const std::size_t end = bytes.find_first_of("HmJ", pos);
            if (bytes[end] == 'H') {
                // Skips the two bytes of the introducer. Terminal positions count from 1, so "3;5"
                // becomes y = 2 and x = 4.
                const std::string args = bytes.substr(pos + 2, end - pos - 2);
                const std::size_t semi = args.find(';');
                y = std::stoul(args.substr(0, semi)) - 1;
                x = std::stoul(args.substr(semi + 1)) - 1;
            }
            pos = end + 1;
            continue;
        }
        // Takes a whole grapheme at a time, because a base character with its combining marks
        // fills one place on the screen.
        const std::size_t len = term::next_grapheme_length(bytes, pos);
        const std::string symbol = bytes.substr(pos, len);
        const std::size_t width = std::max<std::size_t>(1, term::display_width(symbol));
        if (x < w && y < h) cells[y * w + x] = symbol;
        // The second half of a wide character is stored as an empty string. The comparison with
        // the buffer needs its continuation cells to have an empty symbol too.
        for (std::size_t k = 1; k < width && x + k < w; ++k) cells[y * w + x + k] = "";
        x += width;
        pos += len;
    }
    return cells;
}

// An overlay over rows of wide characters, at widths that put either of its edges and the
// cleared columns beside them on each half: no character is split, and what the terminal
// shows from the frame's bytes is the cell buffer, column for column.
TEST(OverlayRenderTest, OverlaysNeverSplitAWideCharacter) {
    std::string title;
    // Each repeat takes five columns, two wide characters and a space, so 50 repeats make 250
    // columns and outrun the widest screen of 143.
    for (int i = 0; i < 50; ++i) title += "任务 ";
    json s = sample();
    s["task"]["title"] = title;
    s["task"]["experiments"][0]["hypothesis"] = title;
    for (const char* overlay : {"help", "form", "palette"}) {
        // Eight neighbouring widths shift the panel's edges against the wide characters, so an
        // edge meets first halves, second halves and spaces.
        for (std::uint16_t w = 136; w <= 143; ++w) {
            SCOPED_TRACE(std::string(overlay) + " at width " + std::to_string(w));
            TerminalApp app = make_app(s, ViewId::Project);
            build_list_models(app);
            for (std::size_t i = 0; i < app.rows.size(); ++i) {
                if (app.rows[i].id() != "task:history") continue;
                // Index and id are set together so that both name the same row.
                app.selected = i;
                app.selected_id = app.rows[i].id();
            }
            // The string_view makes this a comparison of text; comparing two const char pointers
            // would compare addresses.
            if (overlay == std::string_view("help")) app.screen.overlay = HelpOverlay{};
            if (overlay == std::string_view("form")) app.screen.overlay = ExperimentFormOverlay{FormKind::PlanExperiment};
            if (overlay == std::string_view("palette")) app.screen.overlay = CommandPalette{};
            const term::Buffer buf = draw(app, w, 40);
            for (std::uint16_t y = 0; y < 40; ++y) {
                for (std::uint16_t x = 0; x < w; ++x) {
                    // The rule holds both ways: a wide symbol must be followed by its continuation
                    // cell, and a continuation must follow a wide symbol. A wide character in the
                    // last column has no room for its second half and fails as well.
                    const bool wide = term::display_width(buf.cell(x, y)->symbol()) == 2;
                    const bool next_is_half = x + 1 < w && buf.cell(x + 1, y)->is_continuation();
                    ASSERT_EQ(wide, next_is_half) << x << "," << y << ": " << row_text(buf, y);
                }
            }
            std::string bytes;
            term::write_full(buf, bytes);
            // The buffer may be consistent while the bytes still shift the cursor, so the output
            // is replayed and compared column by column.
            const std::vector<std::string> shown = terminal_screen(bytes, w, 40);
            for (std::uint16_t y = 0; y < 40; ++y)
                for (std::uint16_t x = 0; x < w; ++x)
                    ASSERT_EQ(shown[std::size_t{y} * w + x], buf.cell(x, y)->symbol()) << x << "," << y;
        }
    }
}

TEST(OverlayRenderTest, LaunchLogShowsTheCurrentPage) {
    TerminalApp app = make_app(current_page());
    app.screen.overlay = LaunchLogOverlay{};
    // While editing, the header shows the typed text with a cursor mark. The typed "fa" is not yet
    // the applied query, so the page for the empty query still counts as the answer.
    app.screen.log()->log_search_editing = true;
    app.screen.log()->log_search_input = "fa";
    const auto lines = launch_log_lines(app);
    const auto text = plain(lines);
    EXPECT_EQ(text[3], "Search: fa▏ · severity: all · context: 0 · matches: 3")
        << "the page still answers the applied query while a new one is typed";
    app.screen.log()->log_search_editing = false;
    const auto answered = launch_log_lines(app);
    const auto t = plain(answered);
    // With editing off, the header goes back to the applied query, which is empty, and the typed
    // text no longer shows.
    EXPECT_EQ(t[3], "Search:  · severity: all · context: 0 · matches: 3");
    EXPECT_EQ(t[4], "Page start: 40 · page lines: 3 · filtered lines: 90 · retained lines: 120");
    EXPECT_EQ(t[5], "Coverage: complete");
    EXPECT_EQ(t[7], "SHA-256: ab12 · bytes: 4096");
    // Numbers are right-aligned in six columns and followed by two spaces. A seven-digit number
    // widens its own row instead of being cut, the tab becomes one space, and -3 is shown as 0.
    EXPECT_EQ(t[10], "    41  ok line");
    EXPECT_EQ(t[11], "1234567  bad line");
    EXPECT_EQ(t[12], "     0  warned");
    EXPECT_EQ(t[13], "End of matching retained lines.");
    // The first span is the line number, which stays faint. The second is the text, coloured by
    // severity; the error line, the only one with match set to true, is also bold.
    EXPECT_EQ(answered[10].spans[0].style, term::fg(FaintColour));
    EXPECT_EQ(answered[10].spans[1].style, term::fg(TextColour));
    EXPECT_EQ(answered[11].spans[1].style, term::fg_bold(BadColour));
    EXPECT_EQ(answered[12].spans[1].style, term::fg(WarnColour));
}

TEST(OverlayRenderTest, UnavailablePageShowsOnlyTheFailure) {
    // The patch leaves the three log lines in the page, so their absence below comes from the
    // status and not from missing data.
    TerminalApp app = make_app(current_page(R"({"status":"unavailable","error":"permission denied","at_end":false})"));
    // No overlay is open here: the text is built from the app's session, and the viewer's settings
    // fall back to defaults.
    const auto lines = launch_log_lines(app);
    EXPECT_EQ(lines[10].plain(), "Retained log read failed: permission denied");
    EXPECT_EQ(lines[10].spans[0].style, term::fg(BadColour));
    EXPECT_EQ(lines[11].plain(), "");
    EXPECT_EQ(lines[12].plain(), "DECLARED READINESS CHECKS (observations; attribution unverified)");
}

TEST(OverlayRenderTest, ExperimentFormPromptsByAnswer) {
    TerminalApp app = make_app(sample(), ViewId::Project);
    app.screen.overlay = ExperimentFormOverlay{FormKind::PlanExperiment};
    // The number of answers given so far picks the prompt, so five answers ask for the sixth
    // field. What the answers say does not matter here.
    app.screen.form()->form_answers = {"a", "b", "c", "d", "e"};
    EXPECT_EQ(experiment_prompt_label(app), "Variables as a JSON object, e.g. {\"seed\":1}");
    app.screen.form()->form_answers = {"a"};
    // The bell character is shown as U+FFFD, and the cursor mark follows the input directly.
    app.screen.form()->form_input = "obs\x07";
    app.notice = "note";
    EXPECT_EQ(experiment_form_text(app),
              "Predicted observation\n\nobs\xEF\xBF\xBD▏\n\nEnter continues / saves · Esc cancels\n"
              "Planning executes nothing. Conclusion uses the latest linked evidence.\nnote");
    // A new overlay value replaces the old form, so form() must be called again instead of keeping
    // its earlier pointer.
    app.screen.overlay = ExperimentFormOverlay{FormKind::FinishExperiment};
    app.screen.form()->form_answers.clear();
    EXPECT_EQ(experiment_prompt_label(app), "Outcome: supported / refuted / inconclusive / failed / interrupted");
    app.screen.form()->form_answers = {"supported", "x"};
    EXPECT_EQ(experiment_prompt_label(app), "Conclusion (your interpretation; not behavioral proof)");
    const term::Buffer buf = draw(app);
    // 120 x 36: x 12, y 9, 96 x 18.
    EXPECT_EQ(column_of(buf, 9, "╭"), 12);
    EXPECT_NE(row_text(buf, 9).find("╭ Experiment "), std::string::npos);
    EXPECT_EQ(buf.cell(12, 26)->symbol(), "╰");
}

TEST(OverlayRenderTest, AssistantTextSections) {
    // The second message has a number as its text, which must come out as an empty message and not
    // as an error.
    json s = patched(R"json({"product_mode":"ai-assisted","assistant":{"state":"ready","permissions":"review",
        "pending_approval":{"id":"ap1"},"error":"quota","messages":[{"role":"user","text":"hi"},{"role":"assistant","text":7}],
        "notice":"be careful"},"runtime":{"error":"backend down"}})json");
    TerminalApp app = make_app(s);
    const std::string t = assistant_text(app);
    EXPECT_TRUE(t.starts_with("Project: /ws\nTask: /ws/task.json\nProduct mode: AI-assisted · State: ready\n"
                              "Permissions: review · Hardware: blocked\n"));
    EXPECT_TRUE(contains(t, "\nConnection / authentication / model\nunknown\nUsage (unknown is not zero)\nunknown\n"
                            "Selected evidence: none [current]\n"));
    EXPECT_TRUE(contains(t, "\nPENDING APPROVAL · y approve once · n deny · c cancel\n"
                            "Review the exact destination, data and action below before approving.\nid: ap1\n"));
    EXPECT_TRUE(contains(t, "\nAssistant error: quota\n"));
    EXPECT_TRUE(contains(t, "\nNamed connections · p chooses next for review; d requests model discovery approval\n"));
    EXPECT_FALSE(contains(t, "subscription setup"));
    EXPECT_FALSE(contains(t, "Isolated worker"));
    EXPECT_TRUE(contains(t, "\nAssistant claims · never an authoritative verdict\n\nuser: hi\n\nassistant: \n"));
    // The session's notice and then the backend's error close the text, after the conversation.
    EXPECT_TRUE(t.ends_with("\nbe careful\n\nRequest error: backend down"));

    app.view = ViewId::Results;
    app.rows = {NavRow{"run:r7", "r7", json()}};
    app.selected = 0;
    // The id deliberately names something else than the selected row. The expected run:r7 shows
    // that in Results the evidence comes from the row at the selected index.
    app.selected_id = "topic:/scan";
    EXPECT_TRUE(contains(assistant_text(app), "Selected evidence: run:r7 [current]"));
}

TEST(OverlayRenderTest, AssistantPanelParts) {
    TerminalApp app = make_app(sample());
    app.screen.overlay = AssistantOverlay{};
    app.prompt = "why?";
    // The panel's 32 rows are split from the bottom up: 8 for the keys, 4 for the prompt, and the
    // remaining 20 for the conversation.
    term::Buffer buf = draw(app);
    const std::string all = screen(buf);
    EXPECT_NE(all.find("╭ Assistant·claims are separate from canonical results"), std::string::npos);
    // Rows: panel 2..33; conversation 2..21, prompt 22..25, keys 26..33.
    EXPECT_NE(row_text(buf, 22).find("╭ Prompt·no send before approval"), std::string::npos);
    EXPECT_NE(row_text(buf, 23).find("why?"), std::string::npos);
    EXPECT_NE(row_text(buf, 24).find("Press i to edit. Attach selected evidence with s before preparing disclosure."),
              std::string::npos);
    EXPECT_NE(row_text(buf, 26).find("C connect AI with masked setup"), std::string::npos);
    EXPECT_EQ(buf.cell(2, 26)->style.fg, MutedColour);
    EXPECT_EQ(buf.cell(2, 22)->style.fg, BorderColour) << "the prompt box is focused only while editing";
    // Editing changes three things at once: the cursor mark, the hint under the prompt, and the
    // border colour of the prompt box.
    app.screen.assistant()->prompt_editing = true;
    EXPECT_EQ(assistant_prompt_text(app), "why?▏\nEnter prepares disclosure for review; Esc finishes editing");
    buf = draw(app);
    EXPECT_EQ(buf.cell(2, 22)->style.fg, AccentStrongColour);
    app.assistant_raw = true;
    buf = draw(app);
    // In raw mode the panel shows JSON, recognised here by a quoted key name.
    EXPECT_NE(screen(buf).find("\"connections\""), std::string::npos);
}

TEST(OverlayRenderTest, PaletteSizesAndLines) {
    TerminalApp app = make_app(sample());
    // The first value is the query and the second the index of the selected entry.
    app.screen.overlay = CommandPalette{"zzzz", 0};
    term::Buffer buf = draw(app, 50, 24);
    // 40 wide at x 5, 7 rows high when nothing matches.
    EXPECT_EQ(buf.cell(5, 2)->symbol(), "╭");
    EXPECT_FALSE(buf.cell(4, 2)->style.bg.has_value()) << "the column left of the palette is cleared";
    EXPECT_NE(row_text(buf, 2).find("╭Command"), std::string::npos);
    EXPECT_EQ(buf.cell(44, 2)->symbol(), "╮");
    EXPECT_NE(row_text(buf, 3).find("│: zzzz▏"), std::string::npos);
    EXPECT_NE(row_text(buf, 5).find("No matches. Esc closes."), std::string::npos);
    // Seven rows from row 2 end on row 8. The right border above follows the same way from the
    // width: 5 + 40 - 1 = 44.
    EXPECT_EQ(buf.cell(5, 8)->symbol(), "╰");

    app.screen.overlay = CommandPalette{"", 1};
    buf = draw(app, 200, 40);
    // 84 wide at x 58; 12 entries + 6 rows.
    EXPECT_EQ(column_of(buf, 2, "╭"), 58);
    EXPECT_EQ(buf.cell(58, 19)->symbol(), "╰");
    // The separator fills the inside of the panel from column 59 to 140, between the borders at 58
    // and 141.
    EXPECT_EQ(column_of(buf, 4, "─"), 59);
    EXPECT_EQ(buf.cell(140, 4)->symbol(), "─");
    EXPECT_EQ(buf.cell(141, 4)->symbol(), "│");
    // Entries start on row 5, below the border, the query and the separator, so index 1 is on row
    // 6.
    EXPECT_NE(row_text(buf, 6).find("Graph view"), std::string::npos);
    EXPECT_EQ(buf.cell(60, 6)->style.bg, SelectionBg);
    EXPECT_NE(row_text(buf, 6).find("view  2 │"), std::string::npos);
    EXPECT_NE(row_text(buf, 18).find("↑/↓ choose · Enter runs · Esc closes"), std::string::npos);

    // A short screen limits the height to two rows less than the screen.
    buf = draw(app, 80, 10);
    EXPECT_EQ(buf.cell(16, 9)->symbol(), "╰");
}

TEST(OverlayRenderTest, AnOverlayOpenedOverAnotherReplacesIt) {
    TerminalApp app = make_app(sample());
    app.screen.overlay = AssistantOverlay{};
    // The screen holds a single overlay value, so this assignment discards the assistant instead
    // of stacking the palette on it.
    app.screen.overlay = CommandPalette{};
    const term::Buffer buf = draw(app);
    EXPECT_NE(row_text(buf, 2).find("╭Command"), std::string::npos);
    EXPECT_EQ(row_text(buf, 2).find("╭ Assistant"), std::string::npos);
}

}  // namespace
}  // namespace qv
