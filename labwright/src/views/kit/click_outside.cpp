/*
 * Watches the whole application through an event filter, installed only while armed or while the
 * rest of a closing press is being taken. arm names the widgets to leave alone; the filter then
 * looks for a press elsewhere in the same window, or Escape, and calls close_. These two states
 * are separate because a taken press outlives the armed state.
 */
#include "views/kit/click_outside.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace lw::kit {

ClickOutside::ClickOutside(QWidget* window, std::function<void()> close, bool escape, Press press)
    : QObject(window), window_(window), close_(std::move(close)), escape_(escape), press_(press) {}

ClickOutside::~ClickOutside() { install(false); }

void ClickOutside::install(bool on) {
    if (on == installed_) return;
    installed_ = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

void ClickOutside::arm(std::vector<QWidget*> inside) {
    // Held as QPointers, so a widget deleted while armed reads as null and is skipped.
    inside_.assign(inside.begin(), inside.end());
    armed_ = true;
    install(true);
}

void ClickOutside::disarm() {
    armed_ = false;
    if (!taking_gesture_) install(false);
}

bool ClickOutside::is_inside(const QWidget* receiver, QPointF global) const {
    // By receiver, and by place: a press that a widget inside ignores travels on to its parents.
    for (const QPointer<QWidget>& w : inside_) {
        if (!w || !w->isVisible()) continue;
        if (w == receiver || w->isAncestorOf(receiver)) return true;
        if (QRectF(QPointF(w->mapToGlobal(QPoint(0, 0))), QSizeF(w->size())).contains(global)) return true;
    }
    return false;
}

bool ClickOutside::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool plain_press = type == QEvent::MouseButtonPress;
    const bool press = plain_press || type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    const bool key = escape_ && type == QEvent::KeyPress;
    if (!press && !release && !key) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_->window()) return false;
    // Tested before armed_, which is already false during a taken gesture.
    if (taking_gesture_ && !key) {
        // The closing press's release and double click are taken; the next press is new.
        if (!plain_press) return true;
        taking_gesture_ = false;
        if (!armed_) install(false);
    }
    if (!armed_) return false;
    if (key) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        // Disarmed before the callback, so that close_ may arm again without being undone here.
        disarm();
        close_();
        return true;
    }
    if (!press || is_inside(widget, static_cast<QMouseEvent*>(event)->globalPosition())) return false;
    if (press_ == Press::PassedOn) {
        disarm();
        close_();
        return false;
    }
    // Not disarm(), which would remove the filter at once and let the release through. The filter
    // stays until the next plain press, which removes it and passes on unless it was armed again.
    armed_ = false;
    taking_gesture_ = true;
    close_();
    return true;
}

}  // namespace lw::kit
