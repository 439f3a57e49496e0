// The program's entry: takes the main-entry instant, arms the start-up metrics, creates the
// Qt application and runs the start-up step, which settles the theme, registers the key
// router, opens the main window (connecting at once in read-only inspection) and writes the
// window-open line. The event loop runs from there.
#include <QApplication>
#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "core/environment.hpp"
#include "core/startup.hpp"
#include "core/theme.hpp"
#include "core/workbench.hpp"
#include "views/desktop_appearance.hpp"
#include "views/window.hpp"
#include "workflow/launch.hpp"
#include "workflow/launchers.hpp"

namespace {

// Until the application is up, a fatal message of Qt means the platform could not give us a
// window (unknown QT_QPA_PLATFORM, no X display): say so and end with a failure status
// instead of an abort with a core dump. Warnings of that phase are kept for the message.
bool g_starting = true;
std::string g_startup_notes;
QtMessageHandler g_default_handler = nullptr;

void startup_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_starting) {
        const QByteArray text = message.toUtf8();
        if (type == QtFatalMsg) {
            std::string line = "Failed to open native window: ";
            if (!g_startup_notes.empty()) line += g_startup_notes;
            line.append(text.constData(), static_cast<std::size_t>(text.size()));
            // One line: the platform's message may span several.
            while (!line.empty() && line.back() == '\n') line.pop_back();
            for (char& c : line)
                if (c == '\n') c = ' ';
            line += '\n';
            lw::write_stderr(line);
            ::_exit(1);
        }
        if (type == QtWarningMsg || type == QtCriticalMsg) {
            g_startup_notes.append(text.constData(), static_cast<std::size_t>(text.size()));
            g_startup_notes += '\n';
            return;
        }
    }
    if (g_default_handler) g_default_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    const lw::Instant main_entry = lw::SteadyClock::now();
    // A closed standard error (a log reader that has gone, `| head -1`) or a service that
    // hangs up makes a write fail with EPIPE, which each writer handles; left at its default,
    // SIGPIPE would end the window, a step in flight with it.
    std::signal(SIGPIPE, SIG_IGN);
    // Started with standard input, output or error closed, the next file or socket opened
    // would take that number, and a line meant for standard error would go into it.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDWR) != fd) break;
    const lw::EnvLookup env = lw::process_env();
    lw::init_startup_metrics(env, main_entry);

    g_default_handler = qInstallMessageHandler(startup_message_handler);
    QApplication app(argc, argv);

    // The start-up step.
    lw::settle_theme(env, lw::desktop_appearance());
    lw::install_window_services();
    const lw::WindowOptions options{lw::window_size_from_env(env)};
    std::shared_ptr<lw::Workbench> workbench = lw::workbench_from_env(env);
    lw::Window* window = lw::open_window(workbench, options);
    g_starting = false;
    if (!g_startup_notes.empty()) {
        // Nothing failed: the warnings of the start go out as Qt would have written them.
        lw::write_stderr(g_startup_notes);
        g_startup_notes.clear();
    }
    if (!window || !window->windowHandle()) {
        lw::write_stderr("Failed to open native window: no window handle\n");
        return 1;
    }
    if (lw::env_is(env, "QUORVELIN_READONLY_INSPECT", "1")) lw::launch(lw::connect_service, *workbench, *window);
    lw::write_stderr(lw::window_open_line("qt", main_entry, lw::SteadyClock::now()));

    workbench.reset();  // the window owns it from here; closing the window drops it

    const int status = app.exec();
    // Workers may still run on detached threads: end without static destructors under them.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
