// A window of the test's own on the X display, against the scripted service with every
// operation answered, driven by X events: a key or a click is sent through the server and
// waited for until its release reached the window, which then renders.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "theme_restore.hpp"
#include "views/window.hpp"
#include "workflow/workflow_test_util.hpp"
#include "x_input.hpp"

namespace lw::test {

// Counts the button and key releases that reach the window from the X server, and the
// presses Qt read as the second of a double click. It watches the application's events, ahead
// of the window's own filter, which takes a double click's second press and its release.
class ReleaseCount : public QObject {
public:
    const QObject* window = nullptr;
    int count = 0;
    int double_clicks = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window) return false;
        count += event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease;
        double_clicks += event->type() == QEvent::MouseButtonDblClick;
        return false;
    }
};

// Counts the presses that reach one control past the window's own filters.
class PressCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        return false;
    }
};

class XWindowTest : public testing::Test {
protected:
    ScriptedService svc;
    ThemeRestore theme;
    XInput x;
    ReleaseCount releases;
    Window* w = nullptr;

    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "no XTEST on the display";
        install_window_services();
        fixtures::answer_everything(svc);
        ::setenv("XDG_CACHE_HOME", svc.dir().c_str(), 1);
    }
    void TearDown() override {
        qApp->removeEventFilter(&releases);
        for (Window* open : Window::open_windows()) open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Workbench& wb() { return w->workbench(); }
    // The requests sent, but the scene reads and job polls that come on their own.
    std::vector<std::string> operations() {
        std::vector<std::string> ops;
        for (const ReceivedRequest& r : svc.requests())
            if (!r.operation.starts_with("job.")) ops.push_back(r.operation);
        return ops;
    }

    // Opens the window at that size and waits until it is on screen with the keyboard.
    void show(std::shared_ptr<Workbench> workbench, int width, int height) {
        w = open_window(std::move(workbench),
                        WindowOptions{WindowSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        releases.window = w->windowHandle();
        qApp->installEventFilter(&releases);
        settle();
    }
    // Reconnect by its key, until the workspace and the first runs page are in.
    void connect() {
        key('r');
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb().connection.workspace.has_value() && !wb().runs.list.empty(); }, 5000));
        settle();
    }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            w->render_now();
            QApplication::processEvents();
        }
    }
    // Waits until the window has had `more` releases from the server, then renders.
    void delivered(int before, int more) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return releases.count >= before + more; }, 3000)) << "the X events did not arrive";
        settle();
    }
    void key(std::uint32_t keysym, bool control = false) {
        const int before = releases.count;
        x.key(keysym, control);
        delivered(before, control ? 2 : 1);
    }
    void type(const std::string& letters) {
        for (const char c : letters) key(static_cast<unsigned char>(c));
    }

    // The shown widget of that id (the hidden page may hold the same id).
    QWidget* shown(const char* id) {
        for (QWidget* c : w->findChildren<QWidget*>(QString::fromLatin1(id)))
            if (c->isVisibleTo(w)) return c;
        return nullptr;
    }
    // A click of the mouse at the centre of the control, wherever the window lies on screen.
    void click(const char* id) {
        QWidget* control = shown(id);
        ASSERT_NE(control, nullptr) << id;
        const int before = releases.count;
        x.click(control->mapToGlobal(control->rect().center()));
        delivered(before, 1);
    }
    // Two clicks at one point as a user's double click: the first one's effects are shown before
    // the second press comes, well within the double-click time.
    void double_click(QPoint at) {
        const int before = releases.count;
        const int doubles = releases.double_clicks;
        x.click(at);
        delivered(before, 1);
        x.click(at);
        delivered(before, 2);
        EXPECT_EQ(releases.double_clicks, doubles + 1) << "the two clicks were not one double click";
    }
    // A double click at the centre of the control.
    void double_click(const char* id) {
        QWidget* control = shown(id);
        ASSERT_NE(control, nullptr) << id;
        double_click(control->mapToGlobal(control->rect().center()));
    }
    // The focus widget's object name, "root" for the window itself.
    std::string focus() {
        QWidget* f = QApplication::focusWidget();
        if (f == w) return "root";
        return f ? f->objectName().toStdString() : "none";
    }
};

}  // namespace lw::test
