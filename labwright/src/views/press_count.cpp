/*
 * Walks from a widget up through its parents, at most to its window, and returns the first that is
 * a slider or scroll bar or whose object name is in a set of ids built once from the fixed control
 * table.
 */
#include "views/press_count.hpp"

#include <QAbstractSlider>
#include <QSet>
#include <QString>
#include <QWidget>

#include "views/model/fixed_controls.hpp"

namespace lw {

namespace {

const QSet<QString>& every_press_ids() {
    static const QSet<QString> ids = [] {
        QSet<QString> counting;
        for (const FixedControlRow& row : fixed_control_rows)
            if (counts_every_press(row.kind)) counting.insert(QString::fromLatin1(row.id));
        return counting;
    }();
    return ids;
}

}  // namespace

const QWidget* every_press_control(const QWidget* under) {
    for (const QWidget* w = under; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSlider*>(w) || every_press_ids().contains(w->objectName())) return w;
        // The window itself is still tested above; stopping here keeps a dialog from matching a
        // control in the widget that owns it.
        if (w->isWindow()) break;
    }
    return nullptr;
}

}  // namespace lw
