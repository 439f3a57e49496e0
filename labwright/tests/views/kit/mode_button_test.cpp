// A mode button takes one width selected or not, in whichever font the machine has: the room
// kept for the semibold label must be the room the label itself asks for once semibold, not a
// rounding of it that matches only in some fonts.
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <string>

#include "views/kit/mode_button.hpp"

namespace lw {
namespace {

TEST(ModeButton, OneWidthSelectedOrNotInEveryFont) {
    // The families installed (the first of them at least), each at a few labels.
    QStringList families = QFontDatabase::families();
    if (families.size() > 12) families = families.mid(0, 12);
    ASSERT_FALSE(families.isEmpty());
    for (const QString& family : families) {
        for (const Shown& label : {Shown("Replay"), Shown("Live"), Shown("Compare")}) {
            kit::ModeButton button(nullptr, QStringLiteral("mode"), "1", label);
            button.setFont(QFont(family));
            button.apply(false, true);
            const int plain = button.sizeHint().width();
            button.apply(true, true);
            const int selected = button.sizeHint().width();
            button.apply(false, false);
            EXPECT_EQ(selected, plain) << family.toStdString() << ", " << label;
            EXPECT_EQ(button.sizeHint().width(), plain) << family.toStdString() << ", " << label << " disabled";
        }
    }
}

}  // namespace
}  // namespace lw
