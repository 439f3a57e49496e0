// Runs the cases on an X server of this process's own: Xvfb on a display it picks itself, the
// xcb platform on it, one QApplication around the GoogleTest run, caches and fonts of its own. Listing
// the cases (ctest's discovery) needs no display.
#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "private_cache_home.hpp"
#include "test_fonts.hpp"

namespace {

constexpr const char* xvfb = "/usr/bin/Xvfb";

// Starts Xvfb, which writes the display number it took to the pipe; 0 when it does not start.
pid_t start_xvfb(std::string& display) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return 0;
    const pid_t server = fork();
    if (server == 0) {
        close(pipe_fds[0]);
        const std::string fd = std::to_string(pipe_fds[1]);
        execl(xvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string number;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (number.empty()) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        return 0;
    }
    display = ":" + number;
    return server;
}

}  // namespace

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    if (access(xvfb, X_OK) != 0) {
        std::fprintf(stderr, "%s is needed to run these tests (scripts/install-deps.sh installs it)\n", xvfb);
        return 1;
    }
    std::string display;
    const pid_t server = start_xvfb(display);
    if (server == 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    lw::test::use_test_fonts();
    int status = 1;
    {
        const lw::test::PrivateCacheHome cache_home;
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return status;
}
