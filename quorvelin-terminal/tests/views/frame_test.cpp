#include <gtest/gtest.h>

#include "term/buffer.hpp"
#include "term/width.hpp"
#include "views/colours.hpp"
#include "views/frame.hpp"
#include "app/list_models.hpp"
#include "term/buffer_text.hpp"

namespace qv {
namespace {

using qv::testing::row_text;

using namespace ScreenColours;

TerminalApp app_of(json doc, ViewId view = ViewId::Health) {
    TerminalApp app(build_entity_model(std::move(doc)), std::nullopt);
    app.view = view;
    app.truecolor = true;
    build_list_models(app);
    return app;
}

term::Buffer draw(TerminalApp& app, std::uint16_t w, std::uint16_t h) {
    term::Buffer buf(term::Rect{0, 0, w, h});
    render_frame(buf, app);
    return buf;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::optional<Color> status_fg(TerminalApp& app) {
    auto buf = draw(app, 120, 20);
    return buf.at(1, 18).style.fg;
}

TEST(FrameRender, StatusLineColours) {
    struct Case {
        json runtime;
        std::string notice;
        std::string filter;
        Color want;
    };
    const std::vector<Case> cases = {
        {json::object(), "Requested refresh; awaiting backend status", "", InfoColour},
        {json::object(), "Request failed: disk full", "", BadColour},
        {json::object(), "Seek unavailable: no service", "", WarnColour},
        {json::object(), "All quiet", "", MutedColour},
        {{{"error", "backend lost"}}, "Requested refresh; awaiting backend status", "", BadColour},
        {{{"error", "backend lost"}}, "Exported topic:/a", "", GoodColour},
        {{{"error", "backend lost"}}, "", "", BadColour},
    };
    for (const auto& c : cases) {
        TerminalApp app = app_of(json{{"runtime", c.runtime}});
        app.notice = c.notice;
        EXPECT_EQ(status_fg(app), c.want) << c.notice;
    }
    TerminalApp exported = app_of(json{{"runtime", {{"status", "Exported x"},
                                                    {"export_feedback", {{"status", "success"}, {"entity_id", "topic:/a"}}}}}});
    auto buf = draw(exported, 120, 20);
    EXPECT_EQ(rtrim(row_text(buf, 18)), " Exported topic:/a · press 9 Capture for full destination");
    EXPECT_EQ(buf.at(1, 18).style.fg, GoodColour);
}

// An export's outcome is the feedback's status read with the status text that names it; a
// feedback the status text does not back leaves the line to the error or the notice.
TEST(FrameRender, ExportFeedbackOnTheStatusLine) {
    struct Case {
        const char* feedback;
        const char* status;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"success", "Exported /tmp/x.json", " Exported topic:/a · press 9 Capture for full destination"},
        {"success", "Export failed", " the notice"},
        {"failed", "Export failed", " Export failed for topic:/a: disk full"},
        {"failed", "Exported /tmp/x.json", " Export failed for topic:/a: disk full"},
        {"failed", "Export failed: disk", " the notice"},
        {"pending", "Exported /tmp/x.json", " the notice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feedback) + " / " + c.status);
        TerminalApp app = app_of(json{
            {"notice", "the notice"},
            {"runtime",
             {{"status", c.status},
              {"export_feedback", {{"status", c.feedback}, {"entity_id", "topic:/a"}, {"error", "disk full"}}}}}});
        EXPECT_EQ(rtrim(row_text(draw(app, 120, 20), 18)), c.want);
    }
}

// The key s steps the Results filter through every status in turn and back to all, and the
// navigator's title names each.
TEST(FrameRender, ResultsTitleNamesEachStatusFilter) {
    TerminalApp app = app_of(json::object(), ViewId::Results);
    std::vector<std::string> titles;
    for (std::size_t i = 0; i <= term::enum_count<ResultStatusFilter>(); ++i) {
        const std::string row = row_text(draw(app, 120, 20), 1);
        titles.push_back(row.substr(row.find("Results·0/0 ") + std::string("Results·0/0 ").size(),
                                    row.find("─", row.find("Results·")) - row.find("Results·0/0 ") -
                                        std::string("Results·0/0 ").size()));
        app.result_filter = next_result_filter(app.result_filter);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"all", "pass", "fail", "blocked", "unavailable", "error", "all"}));
}

TEST(FrameRender, NarrowHeaderAndFooter) {
    TerminalApp app = app_of(json{{"mode", "LIVE"}, {"runtime", {{"status", "Capture ready"}, {"distribution", "demo"}}}});
    auto buf = draw(app, 60, 12);
    // An exact test: "LIVE" in capitals is no live mode. The right-hand status does not fit.
    EXPECT_EQ(rtrim(row_text(buf, 0)), " quorvelin │ SAVED │ Standard │ unknown [current]");
    EXPECT_EQ(buf.at(0, 0).style.bg, BarBg);
    TerminalApp tiny = app_of(json::object());
    auto small = draw(tiny, 12, 8);
    EXPECT_EQ(row_text(small, 7), "            ");  // a footer narrower than its first hint: the leading space only
}

TEST(FrameRender, EmptyFilteredListSaysSo) {
    TerminalApp app = app_of(json::object(), ViewId::Results);
    auto empty = draw(app, 120, 20);
    EXPECT_EQ(row_text(empty, 2).find("No matches"), std::string::npos);
    EXPECT_NE(row_text(empty, 1).find("Results·0/0 all"), std::string::npos);
    app.filter = "zz";
    auto filtered = draw(app, 120, 20);
    EXPECT_NE(row_text(filtered, 2).find(" No matches in this view. Esc clears sea│"), std::string::npos)
        << row_text(filtered, 2);
}

TEST(FrameRender, FallbackLeavesNoRgbColour) {
    TerminalApp app = app_of(json{{"mode", "live"}});
    app.truecolor = false;
    auto buf = draw(app, 120, 20);
    for (const auto& cell : buf.cells()) {
        EXPECT_FALSE(cell.style.fg && cell.style.fg->is_rgb());
        EXPECT_FALSE(cell.style.bg && cell.style.bg->is_rgb());
    }
    EXPECT_EQ(buf.at(0, 0).style.bg, Color::indexed(rgb_to_ansi256(20, 20, 24)));
}

TEST(FrameRender, PanelTitleParts) {
    auto b = panel_block("Results · 3/12 all", true);
    ASSERT_TRUE(b.title);
    EXPECT_EQ(b.title->plain(), "Results·3/12 all");
    EXPECT_EQ(b.title->spans[0].style, term::fg_bold(AccentColour));
    EXPECT_EQ(b.title->spans[2].style, term::fg(MutedColour));
    EXPECT_EQ(panel_block("Views", false).border_style, term::fg(BorderColour));
}

// While a reload loads, the status line says so whatever else it shows: beside a rejection of
// the reload before, however long its error, and beside the filter.
TEST(FrameRender, EveryReloadShowsItsLoadingNote) {
    const std::string note = "Loading the refreshed session…";
    TerminalApp app = app_of(json::parse(R"({"schema":"quorvelin.terminal-session/1"})"));
    app.session_loading = true;
    app.notice = "Refresh rejected; retaining previous capture: " + std::string(300, 'x');
    app.notice_sticky = true;
    std::string line = rtrim(row_text(draw(app, 120, 20), 18));
    EXPECT_TRUE(line.starts_with(" Refresh rejected; retaining previous capture: xxx")) << line;
    EXPECT_TRUE(line.ends_with("… · " + note)) << line;

    app.notice = "Refresh rejected; retaining previous capture: short";
    line = rtrim(row_text(draw(app, 120, 20), 18));
    EXPECT_EQ(line, " Refresh rejected; retaining previous capture: short · " + note);

    app.notice.clear();
    app.filter = "sc";
    line = rtrim(row_text(draw(app, 120, 20), 18));
    EXPECT_TRUE(line.starts_with(" Filter (this view): sc")) << line;
    EXPECT_TRUE(line.ends_with(" · " + note)) << line;

    // Once the load has ended the line is as it was.
    app.session_loading = false;
    line = rtrim(row_text(draw(app, 120, 20), 18));
    EXPECT_EQ(line.find(note), std::string::npos) << line;
}

// Until the first session is read, the frame says only what the program knows: its name and
// that the session loads, the views' names with none marked, the note, and in the footer the
// one key that acts meanwhile; the loaded frame then replaces every cell.
TEST(FrameRender, FirstLoadFrameClaimsNothingOfTheSession) {
    TerminalApp loading;
    loading.session_loading = true;
    loading.truecolor = true;
    auto buf = draw(loading, 100, 20);
    auto dashes = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "─";
        return s;
    };
    const std::vector<std::string> want = {
        " quorvelin │ Loading session… " + std::string(70, ' '),
        "╭Views" + dashes(13) + "╮╭" + dashes(31) + "╮╭" + dashes(45) + "╮",
    };
    EXPECT_EQ(row_text(buf, 0), want[0]);
    EXPECT_EQ(row_text(buf, 1), want[1]);
    const std::vector<std::string> rail = {" SYSTEM", " 1 Health", " 2 Graph", " 3 Topics", " 4 Nodes", " 5 TF",
                                           " EVIDENCE", " 6 Changes", " 7 Results", " RECORDINGS", " 8 Playback",
                                           " 9 Capture", " PROJECT", " 0 Project"};
    for (std::size_t i = 0; i < rail.size(); ++i) {
        const auto y = static_cast<std::uint16_t>(2 + i);
        // Every inner cell of the rail, the navigator and the inspector, read one by one.
        std::string line = "│" + rail[i] + std::string(18 - term::display_width(rail[i]), ' ') + "│";
        line += "│" + std::string(31, ' ') + "││" + std::string(45, ' ') + "│";
        EXPECT_EQ(row_text(buf, y), line) << "row " << y;
    }
    EXPECT_EQ(rtrim(row_text(buf, 18)), " Loading session…");
    EXPECT_EQ(buf.at(1, 18).style.fg, InfoColour);
    // The keys that quit at once, and that the others are kept; q no longer once a key typed
    // ahead may have opened an input, which q then types into.
    EXPECT_EQ(rtrim(row_text(buf, 19)), "  q quit  Ctrl+C quit │ other keys act once loaded");
    loading.q_types_ahead = true;
    EXPECT_EQ(rtrim(row_text(draw(loading, 100, 20), 19)), "  Ctrl+C quit │ keys act once loaded, q too");
    EXPECT_EQ(rtrim(row_text(draw(loading, 20, 20), 19)), "  Ctrl+C quit") << "the note gives way whole";
    loading.q_types_ahead = false;
    for (std::uint16_t y = 3; y < 17; ++y) EXPECT_NE(buf.at(1, y).style.bg, SelectionBg) << "a marked view, row " << y;
    EXPECT_EQ(buf.at(13, 0).style.fg, MutedColour);
    for (const char* claim : {"SAVED", "LIVE", "Standard", "AI-assisted", "unknown", "current", "?", "0/0"}) {
        for (std::uint16_t y = 0; y < 19; ++y) EXPECT_EQ(row_text(buf, y).find(claim), std::string::npos) << claim << " row " << y;
    }

    TerminalApp loaded = app_of(json{{"mode", "live"}, {"runtime", {{"status", "Capture ready"}}}});
    buf.reset();  // as the terminal does before each frame
    render_frame(buf, loaded);
    auto fresh = draw(loaded, 100, 20);
    for (std::uint16_t y = 0; y < 20; ++y)
        for (std::uint16_t x = 0; x < 100; ++x) {
            EXPECT_EQ(buf.at(x, y).symbol(), fresh.at(x, y).symbol()) << x << "," << y;
            EXPECT_EQ(buf.at(x, y).style, fresh.at(x, y).style) << x << "," << y;
        }
    EXPECT_TRUE(rtrim(row_text(buf, 0)).starts_with(" quorvelin │ ● LIVE │ Standard │ unknown [current]"));
}

// The filter line while it is typed: "/", the text, the cursor and the hints; a notice given
// meanwhile after them, in its own tone, cut before the hints are; the loading note on top.
TEST(FrameRender, FilterLineBeingTypedKeepsItsHintsNoticeToneAndNote) {
    const std::string hints = "  This view only · Enter apply · Esc clear";
    const std::string gone = "topic:/scan absent from latest capture; prior selection retained";
    const std::string bidi = "Bidirectional control characters cannot be typed into the filter";
    const std::string note = " · Loading the refreshed session…";
    struct Case {
        const char* name;
        std::uint16_t width;
        std::string notice;
        bool given_while_typed;
        bool loading;
        std::string want;
        std::optional<Color> notice_colour;
    };
    const std::vector<Case> cases = {
        {"a vanished selection, whole", 140, gone, true, false, " /s▏" + hints + " · " + gone, WarnColour},
        {"cut before the hints", 80, gone, true, false, " /s▏" + hints + " · topic:/scan absent from latest…", WarnColour},
        {"a refused key keeps its tone", 140, bidi, true, false, " /s▏" + hints + " · " + bidi, BadColour},
        {"a notice from before the line", 140, gone, false, false, " /s▏" + hints, std::nullopt},
        {"the note after the notice", 140, gone, true, true,
         " /s▏" + hints + " · topic:/scan absent from latest capture; prior selection r…" + note, WarnColour},
        {"the notice gives way, then the hints", 60, gone, true, true, " /s▏  This view only · Ent…" + note,
         std::nullopt},
        {"the note without a notice", 100, "", false, true, " /s▏" + hints + note, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalApp app = app_of(json::object(), ViewId::Topics);
        app.filter_editing = true;
        app.filter = "s";
        app.notice = c.notice;
        app.notice_while_filter_typed = c.given_while_typed;
        app.session_loading = c.loading;
        auto buf = draw(app, c.width, 20);
        EXPECT_EQ(rtrim(row_text(buf, 18)), c.want);
        EXPECT_EQ(buf.at(1, 18).style.fg, AccentStrongColour);  // the line's own "/", not a notice
        const std::size_t notice_at = 4 + term::display_width(hints) + 3;
        if (c.notice_colour) {
            EXPECT_EQ(buf.at(static_cast<std::uint16_t>(notice_at), 18).style.fg, c.notice_colour);
        }
        const auto last = static_cast<std::uint16_t>(term::display_width(c.want) - 1);
        if (c.loading) {
            EXPECT_EQ(buf.at(last, 18).style.fg, InfoColour);
        }
    }
}

// A tab in the session's text shows as a blank wherever the text is drawn: a problem's title
// in its row and its detail, its explanation and fix, a member name in the inspector.
TEST(FrameRender, TabsInSessionTextShowAsBlanks) {
    const json doc = {
        {"problems",
         {{"status", "complete"},
          {"findings",
           {{{"id", "problem:p1"},
             {"severity", "error"},
             {"title", "Tab\there"},
             {"explanation", "col1\tcol2"},
             {"fix", "Run:\tros2 topic echo /scan"}}}}}},
        {"entities", {{{"id", "topic:/a"}, {"kind", "topic"}, {"name", "/a"}, {"details", {{"qos\tdepth", 10}}}}}},
    };
    auto screen = [](TerminalApp& app) {
        auto buf = draw(app, 140, 30);
        std::string all;
        for (std::uint16_t y = 0; y < 30; ++y) all += row_text(buf, y) + "\n";
        return all;
    };
    TerminalApp health = app_of(doc);
    health.selected = 1;  // below the summary row
    health.selected_id = health.rows[1].id();
    const std::string h = screen(health);
    for (const char* shown : {"✕ Tab here", "col1 col2", "Run: ros2 topic echo /scan"})
        EXPECT_NE(h.find(shown), std::string::npos) << shown << "\n" << h;
    TerminalApp topics = app_of(doc, ViewId::Topics);
    const std::string t = screen(topics);
    EXPECT_NE(t.find("qos depth: 10"), std::string::npos) << t;
    for (const std::string& s : {h, t}) {
        EXPECT_EQ(s.find("\xEF\xBF\xBD"), std::string::npos) << s;
        EXPECT_EQ(s.find('\t'), std::string::npos);
    }
}

}  // namespace
}  // namespace qv
