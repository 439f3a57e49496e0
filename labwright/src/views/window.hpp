// One labwright window: it owns its Workbench, schedules renders, runs the 80 ms pump, keeps
// next-frame callbacks and implements the Host that launchers and actions ask things of.
// What the window shows is its pages' business (HomePage for the home screen, OverlayPage
// for every overlay pane); the window only picks the page.
//
// Keys reach the Workbench through one application event filter (KeyRouter), not through
// shortcuts: it reads a key press in its context (workflow/actions.hpp): in the command
// palette's query it runs the palette's step bound to it, in any other text input it lets the
// input take it, and otherwise it dispatches the bound action to the handler set of the page
// shown.
//
// Who moved the page decides where the keyboard goes. A page change the user asked for (a key,
// a click, a palette choice) gives the focus to the root, so the page's keys act at once. A
// page change an answer made (the pump applied it) leaves the keyboard where the user aimed
// it: the input keeps the focus while it stays on screen; when it went with the page, the keys
// that follow are held (taken, nothing acts) until the user acts on purpose: a click, Escape,
// or a pause with no key. The hold is the Workbench's (core/page_mover.hpp): the window tells
// it of keys, presses and answer-made page changes. A press on a button leaves the keyboard in
// the input that had it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/startup.hpp"
#include "core/workbench.hpp"
#include "views/section.hpp"
#include "workflow/actions.hpp"
#include "workflow/host.hpp"
#include "workflow/launchers.hpp"

class QStackedWidget;
class QKeyEvent;
class QMouseEvent;

namespace lw {

class HomePage;
class OverlayPage;

class Window : public QWidget, public Host {
    Q_OBJECT
public:
    // A window around `workbench`; it is deleted when closed. Not shown yet.
    explicit Window(std::shared_ptr<Workbench> workbench, QWidget* parent = nullptr);
    ~Window() override;

    // For tests and the screenshot tour, which drive windows they did not build (the read-only
    // window the host opens) and need their Workbench writable; the window itself uses its own.
    Workbench& workbench() { return *workbench_; }
    HomePage* home_page() const { return home_; }
    OverlayPage* overlay_page() const { return overlay_; }

    // Host.
    void request_render() override;
    void start_worker(std::function<void()> body) override;
    std::optional<std::string> open_readonly_window(std::optional<std::string> job_id) override;
    void focus_root() override;
    void open_palette() override;
    void dismiss_palette() override;

    // Runs the render now (the scheduler's queued call; tests call it to render at once).
    void render_now();
    // A callback for the next frame this window paints and flushes (after its update request,
    // or after its first expose when it was not exposed yet).
    void on_next_frame(std::function<void()> callback);
    // A key press as the router hands it over, read in the context of the widget it was sent
    // to and the window's focus: answers whether a handler or a palette step ran.
    bool route_keystroke(const QWidget* receiver, Keystroke keystroke);
    std::uint64_t render_count() const { return render_count_; }
    // The router's first look at a key press: true when the hold takes it (it goes no
    // further). Escape ends the hold and is taken with it.
    bool hold_key(const QKeyEvent& event);
    // A mouse event as the platform window has it, before any widget (and before Qt moves the
    // focus): true when the window takes it (the second press of a double click and its release).
    bool platform_mouse(const QMouseEvent& event);
    // A mouse press as the widget under the pointer has it. The user acts on purpose: the held
    // keys act again.
    void pressed(const QWidget* receiver);

    // Every open window (for the theme toggle), oldest first.
    static std::vector<Window*> open_windows();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The window draws nothing of its keyboard focus: QWidget's own handlers would repaint it
    // whole as it takes the focus (once more right after the first frame) and as it loses it.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

private:
    // The bound action of a key, when the page shown handles it.
    bool run_key_action(Action action);
    void pump_turn();
    void schedule_render();
    bool exposed() const;
    void show_page(QWidget* page);
    // Fills the page of the Workbench's pane and shows it.
    void show_pages(const Workbench& wb, Instant now);
    void run_next_frame_callbacks();
    // Around the widgets' page switch: before it, the input that must not lose the keyboard to
    // an answer (none for a change the user asked for, or with no input focused), and the focus
    // on the root; after it, the focus back on that input, or the keys held.
    QPointer<QWidget> leave_page(bool pane_changed, bool answered);
    void after_page_change(QWidget* typing, bool answered);

    std::shared_ptr<Workbench> workbench_;
    PageContext context_;
    LauncherApplyHooks hooks_;
    QStackedWidget* pages_;
    HomePage* home_;
    OverlayPage* overlay_;
    QTimer pump_;
    QTimer deferred_render_;
    std::vector<std::function<void()>> next_frame_;
    std::optional<Instant> last_render_;
    Pane shown_pane_ = Pane::Home;  // the pane of the last render
    HomeOverlay shown_overlay_ = HomeOverlay::None;  // and its home overlay
    bool answer_moved_ = false;     // an apply step moved the page since the last render
    QPointer<QWidget> focus_before_press_;
    bool taking_release_ = false;  // the release of a taken second press is taken too
    // The control clicked in a row that the last first press landed on, if any.
    QPointer<const QWidget> first_press_on_;
    bool key_since_press_ = false;  // a key came after the last press: the next press is a gesture of its own
    std::uint64_t render_count_ = 0;
    bool render_queued_ = false;
    bool closed_ = false;
    bool watching_expose_ = false;
};

// The start-up of a window: the window options of QUORVELIN_WINDOW_SIZE, then shown.
struct WindowOptions {
    std::optional<WindowSize> size;
};
Window* open_window(std::shared_ptr<Workbench> workbench, const WindowOptions& options);

// Installs the key router (once per application; every window does on its construction).
void install_key_router();

// Installs the key router and the theme observer that re-renders every open window and
// switches the widget kit's own colours (once per application).
void install_window_services();

// The keystroke of a key press (its key and the modifiers held), or none for a key that no
// binding can name.
std::optional<Keystroke> keystroke_of(const QKeyEvent& event);

// Whether the widget is a text input (the bindings do not act while one has the focus).
bool is_text_input(const QWidget* widget);

}  // namespace lw
