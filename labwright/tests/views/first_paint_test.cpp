// The window's first second on a real display: it paints itself once, laid out at its real
// size, and not again while nothing changes. The offscreen platform exposes no window the way
// an X server does, so the count runs in a child of this program on its own Xvfb display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "views/window.hpp"
#include "xvfb_server.hpp"

namespace lw::test {
namespace {

constexpr const char* child_flag = "LW_FIRST_PAINT_CHILD";

// Counts the paint events that reach a top-level Window: one per whole paint of the window.
class PaintCount : public QObject {
public:
    int count = 0;
    qint64 first_ms = -1;
    QElapsedTimer clock;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && dynamic_cast<Window*>(watched)) {
            if (count++ == 0) first_ms = clock.elapsed();
        }
        return false;
    }
};

// The child: run only by the test below, on the Xvfb display it started.
TEST(FirstPaint, ChildOnTheDisplay) {
    if (!std::getenv(child_flag)) GTEST_SKIP() << "run by FirstPaint.OnceInTheFirstSecondUnderXvfb";
    install_window_services();
    PaintCount paints;
    paints.clock.start();
    qApp->installEventFilter(&paints);
    auto wb = build_workbench(false, [](std::string_view) { return std::nullopt; });
    Window* w = open_window(wb, WindowOptions{WindowSize{1280, 800}});
    while (paints.count == 0 && paints.clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(paints.count, 1) << "no paint within 5 s";
    while (paints.clock.elapsed() < paints.first_ms + 1000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(paints.count, 1) << "paints in the first second";
    EXPECT_EQ(w->size(), QSize(1280, 800));
    qApp->removeEventFilter(&paints);
    w->close();
}

TEST(FirstPaint, OnceInTheFirstSecondUnderXvfb) {
    if (std::getenv(child_flag)) GTEST_SKIP();
    if (access(xvfb_path, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
    const XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb gave no display";

    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv(child_flag, "1", 1);
        execl("/proc/self/exe", "first-paint-child", "--gtest_filter=FirstPaint.ChildOnTheDisplay",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's count failed (see its output above)";
}

}  // namespace
}  // namespace lw::test
