// A widget's own "…" falls between whole markers: the display step shows an escape or a
// control as "⟨U+001B⟩", and a cut that stopped inside one ("…⟨U+0…") would show a marker
// that stands for nothing. The one cut the widgets share, and each kind that shows its cut
// text, at every width across the text.
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <string>

#include "core/chip.hpp"
#include "protocol/display_text.hpp"
#include "views/kit/chip_list.hpp"
#include "views/kit/kit.hpp"
#include "views/overlay/overlay_history.hpp"

namespace lw {
namespace {

constexpr char16_t marker_open = 0x27E8, marker_close = 0x27E9;

// Whether every marker the shown text opens is closed before its "…".
::testing::AssertionResult markers_whole(const QString& shown) {
    for (qsizetype at = shown.indexOf(QChar(marker_open)); at >= 0; at = shown.indexOf(QChar(marker_open), at + 1)) {
        const qsizetype close = shown.indexOf(QChar(marker_close), at);
        const qsizetype cut = shown.indexOf(QStringLiteral("…"), at);
        if (close < 0 || (cut >= 0 && cut < close))
            return ::testing::AssertionFailure() << "a marker split in \"" << shown.toStdString() << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Service texts whose markers a cut meets at many places: escapes, a run of controls between
// words, a right-to-left value.
const std::string texts[] = {
    "\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b",
    "abc0002 \xc2\x85 Op \x1b[31m red \x1b[0m done",
    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \x07\x07 \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d \x1b",
};

TEST(MarkerCut, EveryWidgetsCutKeepsMarkersWhole) {
    for (const std::string& raw : texts) {
        const Shown shown = display_value(raw);
        const QString full = kit::checked_qstr(shown);
        ASSERT_TRUE(full.contains(QChar(marker_open))) << raw;
        SCOPED_TRACE(full.toStdString());

        kit::TextLabel label(nullptr, QStringLiteral("label"), true);
        label.apply(shown, Slot::Text);
        kit::Chip chip(nullptr, QStringLiteral("chip"));
        chip.set_elide(true);
        chip.apply(shown, false, false);
        ChipList chips(nullptr, QStringLiteral("chips"), [](std::size_t) {});
        chips.apply({{"a", shown}});
        const QFontMetrics metrics(label.font());
        const int whole = metrics.horizontalAdvance(full);
        int cuts = 0;
        for (int width = 4; width <= whole + 4; ++width) {
            SCOPED_TRACE(width);
            const QString cut = kit::cut_right(metrics, full, width);
            cuts += cut != full;
            EXPECT_TRUE(markers_whole(cut));
            EXPECT_LE(metrics.horizontalAdvance(cut), std::max(width, metrics.horizontalAdvance(QStringLiteral("…"))));
            label.resize(width, 20);
            EXPECT_TRUE(markers_whole(label.shown_text()));
            chip.resize(width + 2 * 12, 28);
            EXPECT_TRUE(markers_whole(chip.shown_text()));
            chips.resize(width + 40, 100);
            EXPECT_TRUE(markers_whole(chips.shown_label(0)));
            EXPECT_TRUE(markers_whole(kit::checked_qstr(cut_to_width(shown, label.font(), width))));
        }
        EXPECT_GT(cuts, 10);
    }
}

}  // namespace
}  // namespace lw
