#include <gtest/gtest.h>

#include "term/buffer.hpp"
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

}  // namespace
}  // namespace qv
