#include "app/event_loop.hpp"

#include <cerrno>

#include <sys/stat.h>

#include "app/actions.hpp"
#include "app/key_map.hpp"
#include "app/session_sync.hpp"
#include "views/frame.hpp"
#include "views/overlay.hpp"
#include "views/layout.hpp"
#include "views/rows.hpp"

namespace qv {

namespace {

void wheel(std::uint16_t& scroll, const term::MouseEvent& m) {
    if (m.kind == term::MouseKind::ScrollDown) scroll_by(scroll, kWheelLines);
    if (m.kind == term::MouseKind::ScrollUp) scroll_by(scroll, -kWheelLines);
}

void switch_view_by_mouse(TerminalApp& app, ViewId view) {
    tell_backend(app, switch_view(app, view));
    save_view_state(app);
}

}  // namespace

std::optional<ViewId> clicked_view(const TerminalApp& app, const term::MouseEvent& m) {
    const ScreenLayout layout =
        compute_layout({0, 0, app.screen.frame_width, app.screen.frame_height}, app.view, app.inspector_focus);
    if (layout.rail_area && m.column >= layout.rail_area->x && m.column < layout.rail_area->x + layout.rail_area->width) {
        const int i = int{m.row} - (int{layout.rail_area->y} + 1);
        const auto& entries = rail_entries();
        if (i < 0 || static_cast<std::size_t>(i) >= entries.size()) return std::nullopt;
        if (const ViewId* v = std::get_if<ViewId>(&entries[static_cast<std::size_t>(i)])) return *v;
        return std::nullopt;
    }
    if (layout.tab_strip_area && m.row == layout.tab_strip_area->y) {
        for (const auto& hit : tab_strip_hits(view_index(app.view), layout.tab_strip_area->width).hits)
            if (hit.start <= m.column && m.column < hit.end) return view_from_index(hit.view);
    }
    return std::nullopt;
}

namespace {

// Draws the frame; a frame that cannot be made (out of memory) leaves the screen as it was
// and says so, and the next frame is drawn whole. False only when writing failed.
bool draw_guarded(term::Terminal& terminal, TerminalApp& app) {
    try {
        return terminal.draw([&](term::Buffer& buf) { render_frame(buf, app, draw_overlays); });
    } catch (...) {
        terminal.force_redraw();
        try {
            app.notice = "The screen was not redrawn: not enough memory";
        } catch (...) {
        }
        return true;
    }
}

bool same_time(const FileTime& a, const FileTime& b) {
    if (!a || !b) return !a && !b;
    return a->tv_sec == b->tv_sec && a->tv_nsec == b->tv_nsec;
}

}  // namespace

Result<FileTime> read_file_time(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return AppError::from_errno(errno);
    return FileTime(st.st_mtim);
}

void handle_mouse(TerminalApp& app, const term::MouseEvent& m, std::optional<ViewId> clicked) {
    if (AssistantOverlay* assistant = app.screen.assistant()) {
        wheel(assistant->assistant_scroll, m);
        return;
    }
    if (LaunchLogOverlay* log = app.screen.log()) {
        wheel(log->log_scroll, m);
        return;
    }
    if (app.screen.help_open() || app.filter_editing || app.screen.form_kind() || app.screen.palette()) return;
    switch (m.kind) {
        case term::MouseKind::ScrollDown:
            app.selected = std::min(app.selected + 1, std::max<std::size_t>(app.rows.size(), 1) - 1);
            tell_backend(app, select_result_sync(app));
            break;
        case term::MouseKind::ScrollUp:
            if (app.selected > 0) --app.selected;
            tell_backend(app, select_result_sync(app));
            break;
        case term::MouseKind::Down:
            if (m.button == term::MouseButton::Left && clicked) switch_view_by_mouse(app, *clicked);
            break;
        default: break;
    }
}

void handle_resize(TerminalApp& app, const term::ResizeEvent& size) {
    if (!app.screen.log_open()) return;
    std::uint64_t start = 0;
    if (launch_log_page_current(app))
        start = json_unsigned(json_path(app.model.session, {"runtime", "launch_log_page", "start"})).value_or(0);
    launch_log_request(app, start, size.height);
}

std::string event_failure_notice(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "Key refused: not enough memory for its work; nothing was changed";
    } catch (const std::exception& e) {
        return "Key refused: " + std::string(e.what()) + "; nothing was changed";
    } catch (...) {
        return "Key refused: its work failed; nothing was changed";
    }
}

void undo_failed_event(TerminalApp& app, std::optional<InspectorState>& before, CaptureSide side,
                       std::exception_ptr failure) noexcept {
    if (before) static_cast<InspectorState&>(app) = std::move(*before);
    before.reset();
    try {
        // The key b switched sides before it failed: the rows put back are the old side's.
        if (app.model.side != side) build_baseline_model(app.model, side == CaptureSide::Baseline);
    } catch (...) {
        // The model stays on the new side, whose rows are not made yet.
        app.rows.clear();
        app.selected = 0;
    }
    try {
        app.notice = event_failure_notice(failure);
    } catch (...) {
        app.notice.clear();
    }
    app.notice_sticky = false;
}

bool check_session_file(const std::string& path, FileTime& noted) {
    Result<FileTime> now = read_file_time(path);
    FileTime seen = now ? now.value() : FileTime();
    const bool reload = now && now.value() ? !same_time(noted, seen) : noted.has_value();
    if (reload) noted = seen;
    return reload;
}

namespace {

// A notice that came while the filter line was typed shows beside it; one from before does not.
void note_notice(TerminalApp& app, const std::string& before) {
    if (app.notice != before) app.notice_while_filter_typed = app.filter_editing;
}

// Runs one event's work; a notice it gave is a new one, no longer sticky.
template <class Work>
bool run_noted_event_work(TerminalApp& app, Work&& work) {
    const std::string before = app.notice;
    const bool go_on = run_event_work(app, std::forward<Work>(work));
    if (app.notice != before) app.notice_sticky = false;
    note_notice(app, before);
    return go_on;
}

// One event: a key, a mouse event (`clicked`, the view a press hit) or a resize; redraw is set
// when the screen may have changed. False when it ends the program.
bool handle_event(TerminalApp& app, const term::Event& ev, std::optional<ViewId> clicked, bool& redraw) {
    if (const auto* key = std::get_if<term::KeyEvent>(&ev)) {
        redraw = true;
        return run_noted_event_work(app, [&] { return handle_key(app, *key); });
    }
    if (const auto* mouse = std::get_if<term::MouseEvent>(&ev)) {
        redraw = true;
        run_noted_event_work(app, [&] {
            handle_mouse(app, *mouse, clicked);
            return true;
        });
    } else if (const auto* size = std::get_if<term::ResizeEvent>(&ev)) {
        redraw = true;
        run_noted_event_work(app, [&] {
            handle_resize(app, *size);
            return true;
        });
    }
    return true;
}

}  // namespace

bool take_loaded_session(TerminalApp& app, SessionLoader& loader) {
    std::optional<Result<SessionModel>> loaded = loader.take();
    if (!loaded) return false;
    app.session_loading = loader.loading();
    const std::string before = app.notice;
    if (std::optional<SessionModel> old = reload_session(app, std::move(*loaded))) loader.retire(std::move(*old));
    note_notice(app, before);
    return true;
}

Result<bool> run_event_loop(term::Terminal& terminal, TerminalApp& app, SessionLoader& loader,
                            const std::string& session_path, FileTime noted,
                            const std::vector<TypedEvent>& typed_ahead) {
    terminal.watch(loader.ready_fd());
    bool redraw = true;
    for (const TypedEvent& typed : typed_ahead)
        if (!handle_event(app, typed.event, typed.clicked_view, redraw)) return true;
    for (;;) {
        if (redraw) {
            errno = 0;
            redraw = false;
            if (!draw_guarded(terminal, app)) return AppError::from_errno(errno != 0 ? errno : EIO);
        }
        if (std::optional<term::Event> ev = terminal.wait_event(kEventWait)) {
            const auto* mouse = std::get_if<term::MouseEvent>(&*ev);
            if (!handle_event(app, *ev, mouse ? clicked_view(app, *mouse) : std::nullopt, redraw)) return true;
        }
        // A closed input would make every wait return at once: end instead of spinning.
        if (terminal.input_closed()) return AppError::other("terminal input closed");
        if (take_loaded_session(app, loader)) redraw = true;
        if (check_session_file(session_path, noted)) {
            // Read, parsed and built on the loader's thread; the keys go on meanwhile.
            loader.request(app.model.side);
            app.session_loading = true;
            redraw = true;
        }
    }
}

}  // namespace qv
