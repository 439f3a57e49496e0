// Closes something that is open over a window (a menu, an overlay) on a mouse press anywhere
// else in that window, as a popup closes. With `Press::Taken` the press that closes it goes no
// further: its release and a double click that follows at once are taken too, so the widget
// under the pointer sees nothing of it (an overlay covers what lies under it). With
// `Press::PassedOn` the press closes it and still reaches the control under the pointer, which
// acts on that first click (a small menu leaves the controls around it in view). With `escape`
// set, Escape pressed in the window closes it as well.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace lw::kit {

class ClickOutside : public QObject {
public:
    enum class Press : std::uint8_t { Taken, PassedOn };
    // `window`: the window watched; `close`: runs once for the press (or Escape) that closes.
    ClickOutside(QWidget* window, std::function<void()> close, bool escape = false, Press press = Press::Taken);
    ~ClickOutside() override;
    // Watching while armed. A press within one of `inside` is left alone.
    void arm(std::vector<QWidget*> inside);
    void disarm();
    bool armed() const { return armed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void install(bool on);
    bool is_inside(const QWidget* receiver, QPointF global) const;
    QWidget* window_;
    std::function<void()> close_;
    bool escape_;
    Press press_;
    std::vector<QPointer<QWidget>> inside_;
    bool armed_ = false;
    bool installed_ = false;
    bool taking_gesture_ = false;  // taking the rest of the press that closed
};

}  // namespace lw::kit
