// When a window has stopped painting: the paint events that reach one widget (a top-level
// window: one per whole paint of it), and "settled" once a quiet time has passed with no paint
// after the last. Header-only and plain Qt, so that the start-up benchmark's baseline windows
// take the same rule as labwright and its in-process benchmark.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

namespace lw {

class PaintSettle : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    // How long a window paints nothing before it counts as settled: longer than any start-up
    // step that follows the first frame (a deferred render, a focus repaint) takes to come.
    static constexpr std::chrono::milliseconds quiet{400};

    // Watches `widget`'s paints from now on (the watch is its child and goes with it). With
    // `on_settled`, that is called once, the quiet time after the last paint (or after now when
    // none comes), with the instant of the last paint (`since` when none came).
    explicit PaintSettle(QWidget* widget, std::function<void(Clock::time_point)> on_settled = {},
                         Clock::time_point since = Clock::now())
        : QObject(widget), last(since), widget_(widget), on_settled_(std::move(on_settled)) {
        widget->installEventFilter(this);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (!on_settled_) return;
            auto done = std::move(on_settled_);
            on_settled_ = nullptr;
            widget_->removeEventFilter(this);
            done(last);
        });
        if (on_settled_) timer_.start(quiet);
    }

    int count = 0;                   // paints seen
    Clock::time_point first, last;   // the first and the last paint seen (`last` starts at `since`)

    // Whether a paint came and then the quiet time passed with no other.
    bool settled(Clock::time_point now) const { return count > 0 && now - last >= quiet; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            last = Clock::now();
            if (count++ == 0) first = last;
            if (on_settled_) timer_.start(quiet);
        }
        return false;
    }

private:
    QWidget* widget_;
    std::function<void(Clock::time_point)> on_settled_;
    QTimer timer_;
};

}  // namespace lw
