#include "views/kit/overflow_row.hpp"

#include "views/kit/look.hpp"

#include <QEvent>

#include <algorithm>
#include <utility>

namespace lw::kit {

OverflowRow::OverflowRow(QWidget* bar) : QWidget(bar) {
    setObjectName(bar->objectName() + QStringLiteral("-row"));
    bar->installEventFilter(this);
}

bool OverflowRow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) place();
    return handled;
}

bool OverflowRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return false;
}

void OverflowRow::place() {
    const QWidget* bar = parentWidget();
    const int least = layout() ? layout()->minimumSize().width() : 0;
    const QRect wanted(0, 0, std::max(bar->width(), least), bar->height());
    if (geometry() != wanted) setGeometry(wanted);
}

int whole_row_width(QBoxLayout* row, const std::vector<Giver>& order) {
    const auto whole_width = [](QWidget* w) { return w->sizeHint().width(); };
    const QMargins margins = row->contentsMargins();
    int needed = margins.left() + margins.right();
    int shown = 0;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        // Hidden widgets and stretches take no room and no spacing.
        if (item->isEmpty()) continue;
        ++shown;
        QWidget* w = item->widget();
        const bool gives = w && std::any_of(order.begin(), order.end(), [w](const Giver& g) { return g.widget == w; });
        // A giver held at a cut width still needs its whole width; the others as they are.
        needed += gives ? whole_width(w) : item->sizeHint().width();
    }
    return needed + row->spacing() * std::max(0, shown - 1);
}

void fit_row(QBoxLayout* row, int width, const std::vector<Giver>& order) {
    const auto whole_width = [](QWidget* w) { return w->sizeHint().width(); };
    int short_by = whole_row_width(row, order) - width;
    std::vector<std::pair<QWidget*, int>> cuts;  // each widget's cut, in the order first listed
    for (const Giver& g : order) {
        auto it = std::find_if(cuts.begin(), cuts.end(), [&](const auto& c) { return c.first == g.widget; });
        if (it == cuts.end()) it = cuts.insert(cuts.end(), {g.widget, 0});
        if (g.widget->isHidden()) continue;
        const int cut = std::clamp(short_by, 0, std::max(0, whole_width(g.widget) - it->second - g.least));
        it->second += cut;
        short_by -= cut;
    }
    bool changed = false;
    for (const auto& [widget, cut] : cuts) {
        const int whole = whole_width(widget);
        const int min = cut > 0 ? whole - cut : 0;
        const int max = cut > 0 ? whole - cut : QWIDGETSIZE_MAX;
        if (widget->minimumWidth() == min && widget->maximumWidth() == max) continue;
        widget->setMinimumWidth(min);
        widget->setMaximumWidth(max);
        changed = true;
    }
    // Called from a resize, after the layout has placed the items for the old widths: place
    // them again now rather than a turn of the event loop later, with a frame between.
    if (changed) row->activate();
}

void fit_footer(QBoxLayout* row, int width, const FooterTexts& texts) {
    std::vector<Giver> order{{texts.status, std::min(texts.status->sizeHint().width(), width / 3)},
                             {texts.connection, std::min(texts.connection->sizeHint().width(), width / 5)}};
    for (QWidget* fixed : texts.fixed) order.push_back({fixed, ellipsis_width(fixed)});
    order.push_back({texts.connection, ellipsis_width(texts.connection)});
    order.push_back({texts.status, ellipsis_width(texts.status)});
    for (QWidget* last : texts.last) order.push_back({last, ellipsis_width(last)});
    fit_row(row, width, order);
}

}  // namespace lw::kit
