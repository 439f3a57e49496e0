#include "app/run.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <vector>

#include <malloc.h>
#include <poll.h>

#include "app/event_loop.hpp"
#include "app/session_loader.hpp"
#include "app/session_sync.hpp"
#include "app/typeahead.hpp"
#include "model/app_state.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"
#include "term/terminal.hpp"
#include "views/frame.hpp"
#include "views/overlay.hpp"
#include "views/colours.hpp"

namespace qv {

namespace {

std::terminate_handler g_previous_terminate = nullptr;

// An uncaught exception: the terminal back first, so the report is readable.
[[noreturn]] void restore_then_terminate() {
    term::Terminal::restore_from_signal();
    if (g_previous_terminate) g_previous_terminate();
    std::abort();
}

// Fatal signals: restore (async-signal-safe), then die of the signal as before.
void restore_on_signal(int sig) {
    const int saved = errno;
    term::Terminal::restore_from_signal();
    errno = saved;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The loader builds documents of hundreds of megabytes while the loop answers keys. With the
// allocator's defaults every large block is a mapping of its own and the heaps grow and
// shrink by small steps: the system calls that change the mappings stall the loop's own page
// faults, for up to a tenth of a second a key. Large blocks come from the heaps instead, the
// heaps grow in large steps and are cut back only when much is free; the loader gives freed
// pages back itself once a capture is gone.
void tune_allocator() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TOP_PAD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void install_restore_hooks() {
    g_previous_terminate = std::set_terminate(restore_then_terminate);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        struct sigaction sa {};
        sa.sa_handler = restore_on_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(sig, &sa, nullptr);
    }
}

}  // namespace

namespace {

// A load that ends within this wait is checked whole before the terminal is set up.
constexpr std::chrono::milliseconds kShortLoad{150};

// The frame with "Loading session…" until the first load is built. Ctrl+C, and q while no key
// before it may have opened an input, end the program at once; every other event is kept, in
// order, in `typed_ahead` for the loaded session, as the terminal would have kept it had the
// load come before the terminal was set up. The model, nullopt when the user quit first, or
// the error.
Result<std::optional<SessionModel>> first_load(term::Terminal& terminal, TerminalApp& app, SessionLoader& loader,
                                               Typeahead& typed_ahead) {
    terminal.watch(loader.ready_fd());
    bool redraw = true;
    for (;;) {
        if (redraw && !terminal.draw([&](term::Buffer& buf) { render_frame(buf, app, draw_overlays); }))
            return AppError::from_errno(errno != 0 ? errno : EIO);
        redraw = false;
        if (std::optional<term::Event> ev = terminal.wait_event(kEventWait)) {
            const bool q_typed_before = app.q_types_ahead;
            if (!typed_ahead.take(app, *ev)) return std::optional<SessionModel>();
            // A resize redraws the frame, and the footer changes once q no longer quits.
            redraw = std::holds_alternative<term::ResizeEvent>(*ev) || app.q_types_ahead != q_typed_before;
        }
        if (terminal.input_closed()) return AppError::other("terminal input closed");
        if (std::optional<Result<SessionModel>> loaded = loader.take()) {
            if (!*loaded) return loaded->error();
            return std::optional<SessionModel>(std::move(*loaded).value());
        }
    }
}

// The loader's outcome once it is there, waiting at most `wait` (forever when nullopt).
std::optional<Result<SessionModel>> wait_for_load(SessionLoader& loader, std::optional<std::chrono::milliseconds> wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait.value_or(std::chrono::milliseconds(0));
    for (;;) {
        if (std::optional<Result<SessionModel>> loaded = loader.take()) return loaded;
        int timeout = -1;
        if (wait) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            timeout = static_cast<int>(left.count());
        }
        struct pollfd ready {loader.ready_fd(), POLLIN, 0};
        if (::poll(&ready, 1, timeout) < 0 && errno != EINTR) return std::nullopt;
    }
}

// The start-up selection and saved view on the loaded model; running out of memory there
// ends the start like a load that did not fit.
std::optional<AppError> start_on(TerminalApp& app, SessionModel model) {
    app.model = std::move(model);
    app.session_loading = false;
    try {
        apply_startup_selection(app);
    } catch (...) {
        return load_exception_error(std::current_exception());
    }
    return std::nullopt;
}

}  // namespace

Result<int> run_interactive(const InteractiveOptions& options) {
    // Noted before the load is asked for, so that a change while it loads is seen after it.
    Result<FileTime> noted = read_file_time(options.session_path);
    if (!noted) return noted.error();
    // A session that cannot be shown is refused before the terminal is touched wherever that
    // is quick to know: the file's own checks always, and the whole load when it is short.
    if (std::optional<AppError> refusal = session_file_refusal(options.session_path)) return *refusal;
    tune_allocator();
    // The loader and the capture are left to the system when the program ends (main ends it
    // without running destructors): waiting for a 32 MiB build under way, or freeing such a
    // capture node by node, would hold a quit for seconds. Nothing of theirs needs a flush:
    // the request channel is written line by line, whole, by the loop alone.
    SessionLoader& loader = *new SessionLoader(options.session_path);
    struct StopLoader {
        SessionLoader& loader;
        ~StopLoader() { loader.stop(); }
    } stop_loader{loader};
    loader.request(CaptureSide::Current);
    TerminalApp& app = *new TerminalApp(SessionModel(), options.requests_path);
    app.session_loading = true;
    app.truecolor = colorterm_is_truecolor(std::getenv("COLORTERM"));
    app.osc52_enabled = true;

    std::optional<Result<SessionModel>> early = wait_for_load(loader, kShortLoad);
    if (early) {
        if (!*early) return early->error();
        if (std::optional<AppError> failed = start_on(app, std::move(*early).value())) return *failed;
    }

    install_restore_hooks();
    term::Terminal terminal;
    if (!terminal.enter()) {
        const AppError terminal_error = AppError::from_errno(errno);
        // Without a terminal, what is wrong with the session is said first.
        if (!early) {
            std::optional<Result<SessionModel>> loaded = wait_for_load(loader, std::nullopt);
            if (loaded && !*loaded) return loaded->error();
        }
        return terminal_error;
    }
    Typeahead typed_ahead;
    if (!early) {
        Result<std::optional<SessionModel>> first = first_load(terminal, app, loader, typed_ahead);
        if (!first || !first.value()) {
            terminal.leave();
            if (!first) return first.error();
            return 0;
        }
        if (std::optional<AppError> failed = start_on(app, std::move(*first.value()))) {
            terminal.leave();
            return *failed;
        }
    }
    Result<bool> loop = AppError::other("");
    try {
        loop = run_event_loop(terminal, app, loader, options.session_path, noted.value(), typed_ahead.events());
    } catch (...) {
        loop = load_exception_error(std::current_exception());
    }
    terminal.leave();
    if (!loop) return loop.error();
    return app.exit_for_connect ? 77 : 0;
}

}  // namespace qv
