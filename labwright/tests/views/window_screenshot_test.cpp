// Pictures of the window in both themes, for a look by eye: written only when
// LW_SCREENSHOT_DIR names a folder (run under xvfb-run with QT_QPA_PLATFORM=xcb, or offscreen).
#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

#include "theme_restore.hpp"
#include "core/theme.hpp"
#include "views/window.hpp"

namespace lw {
namespace {

TEST(Screenshots, HomeInBothThemes) {
    const char* dir = std::getenv("LW_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "LW_SCREENSHOT_DIR not set";
    const test::ThemeRestore restore;
    install_window_services();
    auto wb = build_workbench(false, {});
    wb->connection.status_line.say("Connect to inspect a saved job & its evidence");
    Window* w = open_window(wb, WindowOptions{WindowSize{1280, 800}});
    for (bool light : {false, true}) {
        if (light_theme() != light) toggle_theme();
        w->render_now();
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        const QString path = QString::fromUtf8(dir) + (light ? "/home-light.png" : "/home-dark.png");
        EXPECT_TRUE(w->grab().save(path));
    }
    w->close();
}

}  // namespace
}  // namespace lw
