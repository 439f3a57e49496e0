#include "views/window.hpp"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWindow>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <utility>

#include "workflow/worker_frame.hpp"
#include "core/theme.hpp"
#include "views/home/home_page.hpp"
#include "views/kit/kit.hpp"
#include "views/press_count.hpp"
#include "workflow/launch.hpp"
#include "workflow/launchers.hpp"
#include "views/overlay/overlay_page.hpp"
#include "views/paint_settle.hpp"

namespace lw {

namespace {

// A window renders at most once per frame (60 per second); while it is not the active one,
// at most once per two frames.
constexpr std::chrono::nanoseconds frame_interval{16'666'667};
constexpr std::chrono::nanoseconds inactive_frame_interval{33'333'000};
constexpr int pump_interval_ms = 80;

std::vector<Window*>& windows() {
    static std::vector<Window*> list;
    return list;
}

// Counts the layout requests delivered while it filters the application's events.
class LayoutRequestCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

// A layout pass asks for more layouts while it runs (a pill fits its text to the width it was
// given, a row places its chips), and Qt takes those after the frame: the window would show a
// frame laid out halfway, then paint itself whole again. Before the window paints, the
// requests are taken until none is left (a few rounds at most).
void settle_layouts() {
    LayoutRequestCount delivered;
    qApp->installEventFilter(&delivered);
    for (int round = 0; round < 8; ++round) {
        const int before = delivered.count;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (delivered.count == before) break;
    }
    qApp->removeEventFilter(&delivered);
}

// The one application event filter that turns key presses into actions.
class KeyRouter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        if (watched->isWindowType() && (press || type == QEvent::MouseButtonRelease)) {
            // The platform window has the press before any widget: the focus is still where it was.
            for (Window* window : Window::open_windows())
                if (window->windowHandle() == watched) return window->platform_mouse(*static_cast<QMouseEvent*>(event));
            return false;
        }
        if (type != QEvent::KeyPress && !press) return false;
        // A key press that no widget takes travels up to the parents and passes here again;
        // that is harmless, since a press that ran a handler is consumed here.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        auto* window = dynamic_cast<Window*>(widget->window());
        if (!window) return false;
        if (press) {
            window->pressed(widget);
            return false;
        }
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (window->hold_key(key)) return true;
        const std::optional<Keystroke> keystroke = keystroke_of(key);
        return keystroke && window->route_keystroke(widget, *keystroke);
    }
};

QPalette kit_palette() {
    QPalette p;
    p.setColor(QPalette::Window, kit::colour(Slot::WindowBackground));
    p.setColor(QPalette::WindowText, kit::colour(Slot::Text));
    p.setColor(QPalette::Base, kit::colour(Slot::PanelBackground));
    p.setColor(QPalette::AlternateBase, kit::colour(Slot::BarBackground));
    p.setColor(QPalette::Text, kit::colour(Slot::Text));
    p.setColor(QPalette::Button, kit::colour(Slot::ChipBackground));
    p.setColor(QPalette::ButtonText, kit::colour(Slot::ChipText));
    p.setColor(QPalette::Highlight, kit::colour(Slot::ActiveChipBackground));
    p.setColor(QPalette::HighlightedText, kit::colour(Slot::ActiveChipText));
    p.setColor(QPalette::PlaceholderText, kit::colour(Slot::MutedText));
    // The roles the style draws scroll bars, frames and bevels with: every one from a slot, so
    // nothing keeps the style's own light default in the dark theme.
    p.setColor(QPalette::Light, kit::colour(Slot::ChipBackground));
    p.setColor(QPalette::Midlight, kit::colour(Slot::ChipBackground));
    p.setColor(QPalette::Mid, kit::colour(Slot::Border));
    p.setColor(QPalette::Dark, kit::colour(Slot::Border));
    p.setColor(QPalette::Shadow, kit::colour(Slot::Border));
    p.setColor(QPalette::ToolTipBase, kit::colour(Slot::PanelBackground));
    p.setColor(QPalette::ToolTipText, kit::colour(Slot::Text));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, kit::colour(Slot::MutedText));
    return p;
}

// The pages fill the window, which keeps the size it is given: the pages' size hints mean
// nothing here, and asking for them would measure every wrapped label of every page (the
// hidden one too) at each layout pass of the window.
class Pages : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

// The framework's default, within the screen's available area.
QSize default_window_size(const QScreen* screen) {
    const QSize preferred(1280, 800);
    return screen ? preferred.boundedTo(screen->availableGeometry().size()) : preferred;
}

Qt::KeyboardModifier qt_modifier(Modifier modifier) {
    switch (modifier) {
    case Modifier::Ctrl: return Qt::ControlModifier;
    case Modifier::Alt: return Qt::AltModifier;
    case Modifier::Shift: return Qt::ShiftModifier;
    case Modifier::Cmd: return Qt::MetaModifier;
    }
    return Qt::NoModifier;
}

std::optional<KeyName> key_name_of(int code) {
    if (code >= Qt::Key_A && code <= Qt::Key_Z) return letter_key(code - Qt::Key_A);
    if (code >= Qt::Key_0 && code <= Qt::Key_9) return digit_key(code - Qt::Key_0);
    switch (code) {
    case Qt::Key_Down: return KeyName::Down;
    case Qt::Key_Up: return KeyName::Up;
    case Qt::Key_Left: return KeyName::Left;
    case Qt::Key_Right: return KeyName::Right;
    case Qt::Key_Space: return KeyName::Space;
    case Qt::Key_Escape: return KeyName::Escape;
    case Qt::Key_BracketLeft: return KeyName::BracketLeft;
    case Qt::Key_BracketRight: return KeyName::BracketRight;
    case Qt::Key_Return:
    case Qt::Key_Enter: return KeyName::Enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KeyName::Tab;  // Qt's name for Shift+Tab, Shift held
    default: return std::nullopt;  // a key no binding can name
    }
}

// What a key press is to the hold of keys: a modifier pressed alone types nothing.
KeyPress key_press_of(int code) {
    switch (code) {
    case Qt::Key_Escape: return KeyPress::Escape;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch: return KeyPress::Modifier;
    default: return KeyPress::Typed;
    }
}

}  // namespace

std::optional<Keystroke> keystroke_of(const QKeyEvent& event) {
    const std::optional<KeyName> key = key_name_of(event.key());
    if (!key) return std::nullopt;
    Modifiers mods;
    const Qt::KeyboardModifiers held = event.modifiers();
    for (Modifier modifier : enum_values<Modifier>())
        if (held & qt_modifier(modifier)) mods = mods.with(modifier);
    return Keystroke{mods, *key};
}

bool is_text_input(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
            return true;
        if (auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->isEditable()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

Window::Window(std::shared_ptr<Workbench> workbench, QWidget* parent)
    : QWidget(parent), workbench_(std::move(workbench)), context_{*workbench_, *this}, hooks_(*this) {
    // Every key of a window goes the one road, the palette's own keys too.
    install_key_router();
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("workbench-root"));
    setWindowTitle(QStringLiteral("Quorvelin Labwright"));
    // The focus handle: the bindings act while the focus is here or below, outside inputs.
    setFocusPolicy(Qt::StrongFocus);
    // The pages fill the whole window in their own slot: the window's background under them
    // would be one more fill of every pixel in each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);

    QVBoxLayout* layout = kit::vbox(this);
    // The window keeps the size it is given: what does not fit is cut inside its section, so
    // the minimum sizes of the rows never become the window's own.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    pages_ = new Pages(this);
    pages_->setFocusPolicy(Qt::NoFocus);
    home_ = new HomePage(pages_, context_);
    overlay_ = new OverlayPage(pages_, context_);
    pages_->addWidget(home_);
    pages_->addWidget(overlay_);
    layout->addWidget(pages_);

    deferred_render_.setSingleShot(true);
    connect(&deferred_render_, &QTimer::timeout, this, [this] { render_now(); });

    // The pump: one single-shot timer re-armed after each apply step; it dies with the window.
    pump_.setSingleShot(true);
    pump_.setInterval(pump_interval_ms);
    connect(&pump_, &QTimer::timeout, this, [this] { pump_turn(); });
    pump_.start();

    windows().push_back(this);
    request_render();
}

Window::~Window() {
    auto& list = windows();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<Window*> Window::open_windows() { return windows(); }

void Window::request_render() {
    if (closed_ || render_queued_) return;
    render_queued_ = true;
    schedule_render();
}

void Window::schedule_render() {
    // One render per frame: a request that comes within a frame of the last render (a burst
    // of keys, each applied as it comes) waits for the next frame, and the requests made
    // meanwhile join it. A window that is not the active one waits two frames.
    const bool active = isActiveWindow() || !isVisible();
    const std::chrono::nanoseconds interval = active ? frame_interval : inactive_frame_interval;
    if (last_render_) {
        const auto since = saturating_elapsed(*last_render_, SteadyClock::now());
        if (since < interval) {
            if (!deferred_render_.isActive()) {
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(interval - since);
                deferred_render_.start(static_cast<int>(wait.count()) + 1);
            }
            return;
        }
    }
    QMetaObject::invokeMethod(this, [this] { if (render_queued_) render_now(); }, Qt::QueuedConnection);
}

void Window::render_now() {
    render_queued_ = false;
    deferred_render_.stop();
    if (closed_) return;
    const Instant now = SteadyClock::now();
    last_render_ = now;
    ++render_count_;
    // The render only reads the Workbench: what a message changes, the apply step has set.
    const Workbench& wb = *workbench_;
    // The first render of the process with the metrics armed measures from its own entry.
    if (const std::optional<StartupFrame> startup = take_startup_frame(now)) {
        const StartupFrame frame = *startup;
        on_next_frame([this, frame] {
            const std::string source = std::string("qt-") + qVersion() + "-render-next-frame";
            const Instant shown = SteadyClock::now();
            write_stderr(startup_frame_line(source, frame, shown));
            // The first frame's time unless the window paints again before it settles.
            new PaintSettle(this, [main_entry = frame.main_entry](Instant last) {
                write_stderr(settled_line("labwright", main_entry, last));
            }, shown);
        });
    }
    const bool pane_changed = wb.panes.pane != shown_pane_;
    const bool moved = pane_changed || wb.panes.overlay != shown_overlay_;
    const bool answered = std::exchange(answer_moved_, false) && moved;
    QPointer<QWidget> typing;
    if (moved) {
        shown_pane_ = wb.panes.pane;
        shown_overlay_ = wb.panes.overlay;
        typing = leave_page(pane_changed, answered);
    }
    show_pages(wb, now);
    if (moved) after_page_change(typing, answered);
}

QPointer<QWidget> Window::leave_page(bool pane_changed, bool answered) {
    QWidget* focus = focusWidget();
    QPointer<QWidget> typing;
    if (answered && focus && focus != this && focus->isVisible() && is_text_input(focus)) typing = focus;
    // The focus goes to the root before the switch hides what held it: Qt would hand it to the
    // next input of the body shown (a reviewer field), and the keys would type there.
    if (pane_changed || typing) focus_root();
    return typing;
}

void Window::after_page_change(QWidget* typing, bool answered) {
    if (!answered) return;
    if (typing && typing->isVisible() && typing->isEnabled()) {
        typing->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The input went with the page (the keys are held from now), or the page moved again while
    // they were held (the pause starts again).
    answer_moved_page(workbench_->panes.mover, typing != nullptr, SteadyClock::now());
    request_render();
}

bool Window::platform_mouse(const QMouseEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        focus_before_press_ = focusWidget();
        // The press that makes a double click comes first as a press of its own.
        if (!(event.flags() & Qt::MouseEventCreatedDoubleClick)) {
            key_since_press_ = false;
            first_press_on_ = every_press_control(childAt(event.position().toPoint()));
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        // Qt sends a double click's second press to the widgets as this event alone. Where the
        // first press changed what lies under the pointer (it opened or closed an overlay or a
        // page, or moved the controls), a double click is one gesture: its second press presses
        // nothing, and so gives the focus to nothing. A control clicked in a row (a stepper, a
        // scroll bar) takes it as one more press when the first press was on it too, so a first
        // press that closed an overlay over it leaves it alone; an input that the first press
        // gave the keyboard takes it, to select a word; and two clicks with a key between them
        // are two gestures (Qt counts them as a double click all the same).
        const QWidget* under = childAt(event.position().toPoint());
        const QWidget* focus = focusWidget();
        const bool in_input = under && focus && is_text_input(under) && (focus == under || focus->isAncestorOf(under));
        const QWidget* counting = every_press_control(under);
        const bool one_more_press = counting && counting == first_press_on_.data();
        taking_release_ = !in_input && !one_more_press && !key_since_press_;
        return taking_release_;
    }
    case QEvent::MouseButtonRelease:
        return std::exchange(taking_release_, false);
    default: return false;
    }
}

void Window::pressed(const QWidget* receiver) {
    if (workbench_->panes.mover.holding()) {
        end_hold(workbench_->panes.mover);
        request_render();
    }
    // A press on a button leaves the keyboard in the input it was typed into: the button takes
    // no focus, and Qt hands it on to the root (Propose edit clicked, the comment typed on).
    const QPointer<QWidget> input = std::exchange(focus_before_press_, nullptr);
    if (!input || focusWidget() != this || !input->isVisible() || !is_text_input(input)) return;
    for (const QWidget* w = receiver; w && w != this; w = w->parentWidget())
        if (qobject_cast<const QAbstractButton*>(w)) {
            input->setFocus(Qt::OtherFocusReason);
            return;
        }
}

bool Window::hold_key(const QKeyEvent& event) {
    key_since_press_ = true;
    PageMover& mover = workbench_->panes.mover;
    const bool holding = mover.holding();
    const std::uint32_t unused = mover.unused;
    const bool taken = key_arrives(mover, key_press_of(event.key()), SteadyClock::now());
    if (mover.holding() != holding || mover.unused != unused) request_render();
    return taken;
}

void Window::show_pages(const Workbench& wb, Instant now) {
    if (wb.panes.pane == Pane::Home && home_->isHidden()) {
        // Back from a pane, the home screen is filled before it is shown: the sections this
        // render shows then join the one layout pass of the page's show, where inside a shown
        // page each of them would lay out the whole window at once.
        home_->apply(wb, now);
        show_page(home_);
        // The page is shown now: what waits for that (the palette's focus) is done; nothing
        // else changed, so no widget is touched.
        home_->apply(wb, now);
        return;
    }
    if (wb.panes.pane != Pane::Home) show_page(overlay_);
    if (wb.panes.pane == Pane::Home) home_->apply(wb, now);
    else overlay_->apply(wb);
}

void Window::show_page(QWidget* page) {
    if (pages_->currentWidget() == page && !page->isHidden()) return;
    pages_->setCurrentWidget(page);
    page->show();
    // The layout requests of the filled page are settled before its first paint, not after it
    // (which would paint it twice, the first time with the sizes of its empty sections).
    settle_layouts();
    // Each widget shown posts a repaint of itself for later: taken now, it joins the page's
    // first paint instead of painting the whole page again in the next frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void Window::on_next_frame(std::function<void()> callback) {
    next_frame_.push_back(std::move(callback));
    update();
}

bool Window::exposed() const { return windowHandle() && windowHandle()->isExposed(); }

void Window::run_next_frame_callbacks() {
    std::vector<std::function<void()>> due;
    due.swap(next_frame_);
    for (auto& callback : due) callback();
}

bool Window::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) settle_layouts();
    const bool handled = QWidget::event(event);
    // An update request of an exposed window is a frame: by its end the window was painted and
    // flushed. Before the first expose it paints nothing; the callbacks then wait for the expose.
    if (event->type() == QEvent::UpdateRequest && !next_frame_.empty() && exposed()) run_next_frame_callbacks();
    if (event->type() == QEvent::Show && windowHandle() && !watching_expose_) {
        watching_expose_ = true;
        windowHandle()->installEventFilter(this);
    }
    return handled;
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    // The expose paints the window at once, after this filter: its layouts settle first, and
    // the callbacks run once it is done, on the next turn of the event loop.
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        settle_layouts();
        if (!next_frame_.empty())
            QMetaObject::invokeMethod(
                this, [this] { if (!next_frame_.empty() && exposed()) run_next_frame_callbacks(); },
                Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool Window::route_keystroke(const QWidget* receiver, Keystroke keystroke) {
    // A key for the palette's query is read there; otherwise the window's own focus widget
    // decides: a key sent to one window is not the business of another window's input, and an
    // input that is not shown holds no focus worth keeping.
    const QWidget* query = home_->palette_overlay()->query_input();
    const QWidget* focus = focusWidget();
    KeyContext context = KeyContext::Workbench;
    if (receiver == query) {
        context = KeyContext::PaletteQuery;
    } else if (focus && focus->isVisible() && is_text_input(focus)) {
        if (focus != query) return false;  // the input takes the key
        context = KeyContext::PaletteQuery;
    }
    const std::optional<KeyTarget> target = bound_key(context, keystroke);
    if (!target) return false;
    if (const PaletteStep* step = std::get_if<PaletteStep>(&*target)) {
        home_->palette_overlay()->run_step(*step);
        return true;
    }
    return run_key_action(std::get<Action>(*target));
}

bool Window::run_key_action(Action action) {
    if (!page_handles(page_of(*workbench_), action)) return false;
    // A key that acts takes the input: the header's menu goes first, so it does not stay open
    // above what the key opens.
    home_->overlays()->key_acted();
    return dispatch_action(action, page_of(*workbench_), *workbench_, *this);
}

void Window::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted()) return;
    closed_ = true;
    pump_.stop();
    deferred_render_.stop();
    // Workers of this window check the generation: moving it ends the ones that poll (a job
    // that stays active, a service that stays down) at their next check.
    workbench_->handles.generation->fetch_add(1);
}

void Window::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && deferred_render_.isActive()) {
        deferred_render_.stop();
        QMetaObject::invokeMethod(this, [this] { if (render_queued_) render_now(); }, Qt::QueuedConnection);
    }
}

void Window::pump_turn() {
    if (closed_) return;
    const std::weak_ptr<Workbench> weak = workbench_;
    const std::optional<TickOutcome> outcome = pump_cycle(*workbench_->handles.message_queue, weak, hooks_, tick_time_now());
    if (!outcome) return;
    // What the apply step moves is an answer's doing, not the user's.
    if (outcome->page_moved) answer_moved_ = true;
    if (outcome->render) request_render();
    if (!outcome->scene_requests.empty()) start_scene_workers(workbench_->handles, workbench_->connection, outcome->scene_requests, *this);
    pump_.start();
}

void Window::start_worker(std::function<void()> body) { spawn_detached(std::move(body)); }

std::optional<std::string> Window::open_readonly_window(std::optional<std::string> job_id) {
    std::shared_ptr<Workbench> wb = build_workbench(true, workbench_->connection.env);
    wb->connection.inspected_job_id = std::move(job_id);
    Window* window = open_window(wb, WindowOptions{});
    if (!window) return std::string("the window could not be created");
    launch(connect_service, *wb, *window);
    return std::nullopt;
}

void Window::focus_root() { setFocus(Qt::OtherFocusReason); }

void Window::open_palette() {
    home_->palette_overlay()->open_palette();
    request_render();
}

void Window::dismiss_palette() { home_->palette_overlay()->dismiss_palette(); }

Window* open_window(std::shared_ptr<Workbench> workbench, const WindowOptions& options) {
    auto* window = new Window(std::move(workbench));
    if (options.size)
        window->setGeometry(0, 0, static_cast<int>(options.size->width), static_cast<int>(options.size->height));
    else
        window->resize(default_window_size(window->screen()));
    window->show();
    window->activateWindow();
    window->focus_root();
    return window;
}

void install_key_router() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    qApp->installEventFilter(new KeyRouter(qApp));
}

void install_window_services() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    install_key_router();
    set_theme_observer([] {
        QApplication::setPalette(kit_palette());
        // The whole window is painted again: a widget that reads its colours where it paints
        // shows the new theme with no code of its own; the render renews the kept ones.
        for (Window* w : Window::open_windows()) {
            w->request_render();
            w->update();
        }
    });
    QApplication::setPalette(kit_palette());
}

}  // namespace lw
