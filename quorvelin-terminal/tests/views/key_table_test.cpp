// The key table against the screen: every binding reaches its keys, and its hint and help
// line are drawn where the footer and the help overlay put them.
#include <gtest/gtest.h>

#include <set>

#include "term/buffer.hpp"
#include "term/buffer_text.hpp"
#include "texts/fixture.hpp"
#include "texts/key_bindings.hpp"
#include "views/frame.hpp"
#include "views/overlay.hpp"

namespace qv {
namespace {

using qv::testing::make_app;
using qv::testing::row_text;
using qv::testing::sample;

constexpr std::uint16_t kWidth = 200;
constexpr std::uint16_t kHeight = 60;

term::Buffer draw(TerminalApp& app) {
    term::Buffer buf(term::Rect{0, 0, kWidth, kHeight});
    render_frame(buf, app, draw_overlays);
    return buf;
}

std::string footer(ViewId view) {
    TerminalApp app = make_app(sample(), view);
    return row_text(draw(app), kHeight - 1);
}

// The keys a match stands for: its code, or the first and last of its characters.
std::vector<term::KeyEvent> probes(const KeyMatch& m) {
    std::vector<term::KeyEvent> out;
    for (char32_t c : {m.first, m.last}) {
        term::KeyEvent k;
        k.code = m.code;
        k.ch = m.code == term::KeyCode::Char ? c : 0;
        out.push_back(k);
    }
    return out;
}

TEST(KeyTable, EveryBindingIsTheOneItsKeysFindInItsViews) {
    for (const KeyBinding& b : key_bindings()) {
        std::vector<term::KeyEvent> keys = probes(b.key);
        if (b.also)
            for (const term::KeyEvent& k : probes(*b.also)) keys.push_back(k);
        for (const ViewId v : kViewIds) {
            if (!b.views.contains(v)) continue;
            for (const term::KeyEvent& k : keys)
                EXPECT_EQ(find_key_binding(k, v), &b) << view_name(v) << " key " << static_cast<int>(k.code) << " "
                                                      << static_cast<std::uint32_t>(k.ch);
        }
    }
}

TEST(KeyTable, EachHintIsOnTheFooterOfItsViewsInTableOrder) {
    for (const ViewId v : kViewIds) {
        const std::string row = footer(v);
        std::size_t at = 0;
        bool common = false;
        for (const KeyBinding& b : key_bindings()) {
            if (!b.hint || !b.hint_views.contains(v) || b.hint_views == kAllViews) continue;
            const std::string cap = " " + std::string(b.hint->key) + " " + std::string(b.hint->label) + " ";
            const std::size_t found = row.find(cap, at);
            ASSERT_NE(found, std::string::npos) << view_name(v) << ": " << cap << " after column " << at << "\n" << row;
            at = found + cap.size();
        }
        for (const KeyBinding& b : key_bindings()) {
            if (!b.hint || b.hint_views != kAllViews) continue;
            const std::string cap = (common ? " " : "│  ") + std::string(b.hint->key) + " " +
                                    std::string(b.hint->label) + " ";
            const std::size_t found = row.find(cap, at);
            ASSERT_NE(found, std::string::npos) << view_name(v) << ": " << cap << "\n" << row;
            at = found + cap.size();
            common = true;
        }
    }
}

TEST(KeyTable, FootersReadAsDesigned) {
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
        std::string row = footer(view);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        EXPECT_EQ(row, " " + std::string(hints) + "│  : command  / filter  Tab pane  ? keys  q quit") << view_name(view);
    }
}

TEST(KeyTable, EachHelpLineIsOnTheHelpScreenInItsPlace) {
    TerminalApp app = make_app(sample());
    app.screen.overlay = HelpOverlay{};
    const term::Buffer buf = draw(app);
    // The help panel's inner area starts one cell inside its rectangle (width / 8, height / 8).
    const std::uint16_t x = kWidth / 8 + 1;
    const std::uint16_t y = kHeight / 8 + 1;
    auto inner_row = [&](std::uint16_t r) { return row_text(buf, static_cast<std::uint16_t>(y + r), x); };
    EXPECT_TRUE(inner_row(0).starts_with("WORKSPACE CONTROLS"));
    std::set<HelpLine> used;
    for (const KeyBinding& b : key_bindings()) {
        if (!b.help) continue;
        used.insert(*b.help);
        const auto line = static_cast<std::uint16_t>(*b.help);
        EXPECT_TRUE(inner_row(static_cast<std::uint16_t>(2 + line)).starts_with(help_line_text(*b.help)))
            << help_line_text(*b.help) << "\n" << inner_row(static_cast<std::uint16_t>(2 + line));
    }
    EXPECT_EQ(used.size(), kHelpLineCount) << "a help line no binding names";
    EXPECT_TRUE(inner_row(2 + kHelpLineCount + 4).starts_with("Any key closes help."));
}

}  // namespace
}  // namespace qv
