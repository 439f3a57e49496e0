// No click and no key is lost, and the focus stays where the user put it: the real window, its
// keys sent where the keyboard sends them (the focus widget) and its clicks sent to the window at
// a control's place, as the platform sends them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <string>

#include "theme_restore.hpp"
#include "core/theme.hpp"
#include "views/kit/overlay_owner.hpp"
#include "views/overlay/pane_inputs.hpp"
#include "views/window.hpp"
#include "workflow/workflow_test_util.hpp"

namespace lw {
namespace {

namespace fx = test::fixtures;

class InputAndFocus : public testing::Test {
protected:
    test::ScriptedService svc;
    test::ThemeRestore theme;
    Window* w = nullptr;

    std::optional<std::string> cache_home;

    void SetUp() override {
        install_window_services();
        fx::answer_everything(svc);
        // The workflow's write-ahead cache of these windows is the test's own.
        if (const char* was = std::getenv("XDG_CACHE_HOME")) cache_home = was;
        ::setenv("XDG_CACHE_HOME", svc.dir().c_str(), 1);
    }
    void TearDown() override {
        for (Window* open : Window::open_windows()) open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (cache_home) ::setenv("XDG_CACHE_HOME", cache_home->c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
    }

    Workbench& wb() { return w->workbench(); }

    void open(int width, int height) {
        w = open_window(test::workbench_for(svc), WindowOptions{WindowSize{static_cast<std::uint32_t>(width),
                                                                           static_cast<std::uint32_t>(height)}});
        settle();
    }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            w->render_now();
            QApplication::processEvents();
        }
    }

    void connect() {
        ASSERT_TRUE(press(Qt::Key_R));
        ASSERT_TRUE(QTest::qWaitFor([&] { return wb().connection.workspace.has_value() && !wb().runs.list.empty(); }, 5000));
        settle();
    }

    // The shown widget of that id (the hidden page may hold the same id).
    QWidget* find(const char* id) {
        for (QWidget* c : w->findChildren<QWidget*>(QString::fromLatin1(id)))
            if (c->isVisibleTo(w)) return c;
        return nullptr;
    }

    // A key where the keyboard sends it: to the widget with the focus, else the window.
    bool press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(target, key, mods);
        settle();
        return true;
    }

    // A left click sent to the window at the centre of the control: whatever lies there takes it.
    void click(const char* id) {
        QWidget* control = find(id);
        ASSERT_NE(control, nullptr) << id;
        const QPoint at = control->mapTo(w, control->rect().center());
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }

    // A click that puts the focus into an input, as a user's click does, then typing there.
    void type_into(const char* id, const char* text) {
        click(id);
        ASSERT_TRUE(is_text_input(w->focusWidget())) << id << " did not take the focus";
        QTest::keyClicks(w->focusWidget(), QString::fromLatin1(text));
        settle();
    }

    bool menu_open() {
        QWidget* menu = w->findChild<QWidget*>(QStringLiteral("home-header-menu"));
        return menu && menu->isVisibleTo(w);
    }
    // Whether the overlays' owner would take a press outside now.
    bool menu_closer_armed() {
        auto* owner = dynamic_cast<kit::OverlayOwner*>(w->findChild<QObject*>(QStringLiteral("home-overlay-owner")));
        return owner && owner->armed();
    }
};

// The header's menu open, a key opens something else: the menu is gone and its closer with it,
// and the first click on what the key opened acts.
TEST_F(InputAndFocus, AKeyThatOpensSomethingClosesTheHeaderMenu) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::function<bool()> opened;
        const char* next_click;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"runs sheet (g)", Qt::Key_G, Qt::NoModifier, [&] { return wb().panes.sheet_open(); }, "runs-close",
         [&] { return !wb().panes.sheet_open(); }},
        // A press on the header, the menu chip included, closes the palette and goes no further.
        {"palette (ctrl-k)", Qt::Key_K, Qt::ControlModifier, [&] { return wb().panes.palette_open(); }, "home-header-more",
         [&] { return !wb().panes.palette_open() && !menu_open(); }},
        {"service logs (l)", Qt::Key_L, Qt::NoModifier, [&] { return wb().panes.pane == Pane::ServiceLogs; }, "back-home",
         [&] { return wb().panes.pane == Pane::Home; }},
    };
    open(800, 600);
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click("home-header-more");
        ASSERT_TRUE(menu_open());
        ASSERT_TRUE(menu_closer_armed());
        press(c.key, c.mods);
        ASSERT_TRUE(c.opened());
        EXPECT_FALSE(menu_open());
        // Armed for what the key opened over the home screen, and for nothing on a pane.
        EXPECT_EQ(menu_closer_armed(), wb().panes.pane == Pane::Home);
        click(c.next_click);
        EXPECT_TRUE(c.acted()) << "the first click on " << c.next_click << " did nothing";
        if (menu_open()) click("home-header-more");
        if (wb().panes.palette_open()) press(Qt::Key_Escape);
        ASSERT_FALSE(wb().panes.palette_open());
        ASSERT_EQ(wb().panes.pane, Pane::Home);
    }
}

// A press outside the open menu, on a control in view, closes the menu and goes no further, as
// a press outside the palette or the sheet does; the next press acts.
TEST_F(InputAndFocus, APressBesideTheHeaderMenuClosesItAndGoesNoFurther) {
    open(800, 600);
    connect();
    click("home-header-more");
    ASSERT_TRUE(menu_open());
    click("home-dock-logs");
    EXPECT_FALSE(menu_open());
    EXPECT_EQ(wb().panes.pane, Pane::Home);
    EXPECT_FALSE(menu_closer_armed());
    click("home-dock-logs");
    EXPECT_EQ(wb().panes.pane, Pane::ServiceLogs);
    click("back-home");
    EXPECT_EQ(wb().panes.pane, Pane::Home);
    // Over the runs sheet the menu chip's press closes the sheet only; opened then, the menu
    // closes when the palette opens.
    press(Qt::Key_G);
    click("home-header-more");
    EXPECT_FALSE(wb().panes.sheet_open());
    EXPECT_FALSE(menu_open());
    click("home-header-more");
    ASSERT_TRUE(menu_open());
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(wb().panes.palette_open());
    EXPECT_FALSE(menu_open());
}

// Type in the editor, Propose edit, and type on while the service answers: the review pane
// opens with the focus at the root and no letter lands in the reviewer's field; the keys the
// answer took the editor from are held until Escape. After the Simulation plan chip (the
// user's own page change) the action keys act at once.
TEST_F(InputAndFocus, APaneSwitchGivesTheFocusBackToTheRoot) {
    std::atomic<bool> answer{false};
    svc.answer("candidate.propose", test::Reply::respond_with([&answer](const test::ReceivedRequest& request) {
        while (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        test::Json envelope = test::Json::object();
        envelope["protocol_version"] = 1;
        envelope["request_id"] = request.request_id;
        envelope["ok"] = true;
        envelope["result"] = fx::proposal();
        return envelope;
    }));
    open(1280, 800);
    connect();
    // The review pane was seen before: its inputs are there to take a focus handed on.
    press(Qt::Key_V);
    ASSERT_EQ(wb().panes.pane, Pane::Review);
    press(Qt::Key_E);
    ASSERT_EQ(wb().panes.pane, Pane::Editor);
    click("candidate-create");
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb().workflow.current_candidate.has_value(); }, 5000));
    settle();
    type_into("editor-input", "# reviewed");
    click("candidate-propose");
    type_into("editor-input", " twice");
    answer = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return wb().panes.pane == Pane::Review; }, 5000));
    settle();
    EXPECT_FALSE(is_text_input(w->focusWidget())) << w->focusWidget()->objectName().toStdString();
    press(Qt::Key_L);
    EXPECT_EQ(wb().panes.pane, Pane::Review) << "a key typed on after the answer acted";
    press(Qt::Key_Escape);
    press(Qt::Key_L);
    EXPECT_EQ(wb().panes.pane, Pane::ServiceLogs);
    EXPECT_EQ(wb().workflow.reviewer_input.text, "");
    EXPECT_NE(wb().workflow.editor_input.text.find(" twice"), std::string::npos) << wb().workflow.editor_input.text;

    press(Qt::Key_V);
    ASSERT_EQ(wb().panes.pane, Pane::Review);
    type_into("reviewer-input", "ann");
    EXPECT_EQ(wb().workflow.reviewer_input.text, "ann");
    click("plan-view");
    ASSERT_EQ(wb().panes.pane, Pane::SimulationPlan);
    const bool light = light_theme();
    press(Qt::Key_T);
    EXPECT_NE(light_theme(), light) << "t did not toggle the theme";
    press(Qt::Key_L);
    EXPECT_EQ(wb().panes.pane, Pane::ServiceLogs);
    EXPECT_EQ(wb().workflow.simulation_reviewer_input.text, "");
    EXPECT_EQ(wb().workflow.reviewer_input.text, "ann");

    // A click into an input keeps the focus there: its letters are typed, not run.
    press(Qt::Key_V);
    type_into("reviewer-input", "l");
    EXPECT_EQ(wb().panes.pane, Pane::Review);
    EXPECT_EQ(wb().workflow.reviewer_input.text, "annl");
}

}  // namespace
}  // namespace lw
