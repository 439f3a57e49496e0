#include "app/run.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "app/event_loop.hpp"
#include "app/session_sync.hpp"
#include "model/app_state.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"
#include "term/terminal.hpp"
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
    term::Terminal::restore_from_signal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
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

Result<int> run_interactive(const InteractiveOptions& options) {
    auto session = load_session(options.session_path);
    if (!session) return session.error();
    TerminalApp app(build_entity_model(std::move(session).value()), options.requests_path);
    apply_startup_selection(app);
    app.truecolor = colorterm_is_truecolor(std::getenv("COLORTERM"));
    app.osc52_enabled = true;

    Result<FileTime> noted = read_file_time(options.session_path);
    if (!noted) return noted.error();

    install_restore_hooks();
    term::Terminal terminal;
    if (!terminal.enter()) return AppError::from_errno(errno);
    Result<bool> loop = run_event_loop(terminal, app, options.session_path, noted.value());
    terminal.leave();
    if (!loop) return loop.error();
    return app.exit_for_connect ? 77 : 0;
}

}  // namespace qv
