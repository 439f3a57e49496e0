// The one owner of a page's transient overlays (a command palette, a sheet, a menu): at most one
// of them is open, and opening one dismisses the one that was open. A mouse press anywhere in the
// window outside the open overlay dismisses it and goes no further: its release and a double click
// that follows at once are taken too, so the control under the pointer sees nothing of it. An
// overlay that keeps the keyboard (a query line inside it) is dismissed when the focus leaves it,
// so no letter is typed at the window while its text is on screen; a menu goes when a key acts.
// A press inside that chooses nothing never moves the keyboard: such an overlay's panel has its
// query as focus proxy, so Qt's search for a widget to focus stops at the panel (the focus
// changes a press makes are left to the press itself, below).
// (The second press of a double click reaches only a focused input and a control clicked in a
// row, views/press_count.hpp; elsewhere the window takes it, views/window.hpp.) When the page
// is hidden (another page is shown), the open overlay is dismissed and nothing stays armed, so the
// first press on the page shown acts.
//
// The keyboard and the overlays, as a table of states × events (the focus after each; the X
// tests in tests/views/xvfb walk it: overlay_presses, overlays, gestures):
//
//                        None open          Palette open          Sheet open          Menu open
//                        (focus: root)      (focus: its query)    (focus: root)       (focus: root)
//   press inside, choosing nothing          Palette, query        Sheet, root         Menu, root
//   (scroll bar, heading, edge, padding)
//   press inside on a row/item              None, the row acts    None, the row acts  None, the item acts
//   press outside        None, acts         None, press taken     None, press taken   None, press taken
//   letter               None, its key      Palette, typed        Sheet, its key (a   None, its key acts
//                                            in the query          pane or mode key    (the menu goes first)
//                                                                  closes it)
//   Escape               None               None                  None                None
//   focus leaves         None               None (dismissed)      Sheet               Menu
//   (another window)
//   page hidden          None               None                  None                None
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace lw::kit {

class OverlayOwner : public QObject {
public:
    struct Overlay {
        QWidget* layer;                // raised above the page while it is open
        std::vector<QWidget*> inside;  // a press within one of these leaves it open
        std::function<void()> dismiss;  // the way out; runs once, the overlay is gone after it
        bool keeps_focus = false;       // dismissed when the focus leaves `inside`
        bool closes_on_key = false;     // dismissed by a key that acts (a menu); the others stay
    };
    using Id = std::size_t;

    explicit OverlayOwner(QWidget* page);
    ~OverlayOwner() override;
    Id add(Overlay overlay);
    // The overlay is on screen now (the one open before it is dismissed) or gone by its own road.
    void shown(Id id);
    void gone(Id id);
    // A key acts: the open overlay goes when it closes on keys.
    void key_acted();
    // Dismisses the open overlay, if any.
    void dismiss_open();
    std::optional<Id> open() const { return open_; }
    // Whether a press outside the open overlay would be taken now.
    bool armed() const { return open_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void install(bool on);
    void focus_moved(QWidget* now);
    bool is_inside(const Overlay& overlay, const QWidget* receiver, QPointF global) const;
    QWidget* page_;
    std::vector<Overlay> overlays_;
    std::optional<Id> open_;
    bool installed_ = false;        // watching the window's presses (while the page is shown)
    bool taking_gesture_ = false;  // taking the rest of a press's gesture
};

}  // namespace lw::kit
