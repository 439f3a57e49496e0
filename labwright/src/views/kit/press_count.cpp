/*
 * Tags controls with a dynamic property, then finds the nearest tagged one or slider by climbing
 * the parents.
 */
#include "views/kit/press_count.hpp"

#include <QAbstractSlider>
#include <QVariant>
#include <QWidget>

namespace lw::kit {

namespace {
constexpr char every_press[] = "lw-counts-every-press";
}

void count_every_press(QWidget* control) { control->setProperty(every_press, true); }

const QWidget* every_press_control(const QWidget* under) {
    for (const QWidget* w = under; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSlider*>(w) || w->property(every_press).toBool()) return w;
        // A dialog's parent lies in another window, so the climb ends here.
        if (w->isWindow()) break;
    }
    return nullptr;
}

}  // namespace lw::kit
