#include "views/kit/overlay_owner.hpp"

#include <QApplication>
#include <QMouseEvent>

namespace lw::kit {

OverlayOwner::OverlayOwner(QWidget* page) : QObject(page), page_(page) {
    page->installEventFilter(this);
    // The presses are watched while the page is shown, with or without an overlay open.
    install(page->isVisible());
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focus_moved(now); });
}

OverlayOwner::~OverlayOwner() { install(false); }

void OverlayOwner::install(bool on) {
    if (on == installed_) return;
    installed_ = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

OverlayOwner::Id OverlayOwner::add(Overlay overlay) {
    overlays_.push_back(std::move(overlay));
    return overlays_.size() - 1;
}

void OverlayOwner::shown(Id id) {
    if (open_ == id) return;
    if (open_) {
        const Id before = *open_;
        open_.reset();
        overlays_[before].dismiss();
    }
    open_ = id;
    overlays_[id].layer->raise();
}

void OverlayOwner::gone(Id id) {
    if (open_ == id) open_.reset();
}

void OverlayOwner::dismiss_open() {
    if (!open_) return;
    const Id id = *open_;
    open_.reset();
    overlays_[id].dismiss();
}

void OverlayOwner::key_acted() {
    if (open_ && overlays_[*open_].closes_on_key) dismiss_open();
}

void OverlayOwner::focus_moved(QWidget* now) {
    if (!open_ || !overlays_[*open_].keeps_focus) return;
    // A press gives the focus to what it lands on before any filter sees it: the press itself
    // decides (outside, it dismisses the overlay and goes no further).
    if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
    for (QWidget* w : overlays_[*open_].inside)
        if (now && (w == now || w->isAncestorOf(now))) return;
    dismiss_open();
}

bool OverlayOwner::is_inside(const Overlay& overlay, const QWidget* receiver, QPointF global) const {
    // By receiver, and by place: a press that a widget inside ignores travels on to its parents.
    for (QWidget* w : overlay.inside) {
        if (!w->isVisible()) continue;
        if (w == receiver || w->isAncestorOf(receiver)) return true;
        if (QRectF(QPointF(w->mapToGlobal(QPoint(0, 0))), QSizeF(w->size())).contains(global)) return true;
    }
    return false;
}

bool OverlayOwner::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == page_ && (type == QEvent::Show || type == QEvent::Hide)) {
        // Another page is shown: what was open over this one goes, and nothing stays armed.
        taking_gesture_ = false;
        if (type == QEvent::Hide) dismiss_open();
        install(type == QEvent::Show);
        return false;
    }
    const bool plain_press = type == QEvent::MouseButtonPress;
    const bool double_press = type == QEvent::MouseButtonDblClick;
    const bool release = type == QEvent::MouseButtonRelease;
    if (!plain_press && !double_press && !release) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != page_->window()) return false;
    if (taking_gesture_) {
        // The rest of a taken gesture (its release, its double click) is taken; the next press is new.
        if (!plain_press) return true;
        taking_gesture_ = false;
    }
    if (!open_ || release) return false;
    if (is_inside(overlays_[*open_], widget, static_cast<QMouseEvent*>(event)->globalPosition())) return false;
    taking_gesture_ = true;
    dismiss_open();
    return true;
}

}  // namespace lw::kit
