// The window as its user drives it: keys through the router on each page, inputs that keep
// their letters, the diff marker, the window size, the theme across windows, and closing.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <utility>
#include <unistd.h>

#include "core/theme.hpp"
#include "views/home/home_page.hpp"
#include "views/kit/kit.hpp"
#include "views/window.hpp"
#include "stderr_capture.hpp"
#include "theme_restore.hpp"

namespace lw {
namespace {

using test::capture_stderr;

Window* open_test_window(bool read_only = false) {
    Window* w = open_window(build_workbench(read_only, {}), WindowOptions{WindowSize{1280, 800}});
    w->render_now();
    return w;
}

// Whether any pixel of the widget as painted has exactly this colour.
bool shows_colour(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == colour) return true;
    return false;
}

void close_window(Window* w) {
    QPointer<Window> guard(w);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}


std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override { install_window_services(); }
};

TEST_F(WindowTest, BindingsReachTheHandlersOfThePageShown) {
    Window* w = open_test_window();
    Workbench& wb = w->workbench();
    QTest::keyClick(w, Qt::Key_G);  // ShowRuns: home only
    EXPECT_TRUE(wb.panes.sheet_open());
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(wb.panes.sheet_open());

    wb.panes.pane = Pane::DemoDiff;
    w->render_now();
    QTest::keyClick(w, Qt::Key_G);  // no handler on the overlay view
    EXPECT_FALSE(wb.panes.sheet_open());
    QTest::keyClick(w, Qt::Key_J);  // SelectNext: overlay only
    EXPECT_EQ(wb.panes.list_index, 1u);
    EXPECT_EQ(wb.panes.pane, Pane::DemoLog);
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(wb.panes.list_index, 2u);

    wb.panes.pane = Pane::Home;  // and back: "j" does nothing on Home
    w->render_now();
    QTest::keyClick(w, Qt::Key_J);
    EXPECT_EQ(wb.panes.list_index, 2u);
    QTest::keyClick(w, Qt::Key_G);
    EXPECT_TRUE(wb.panes.sheet_open());
    close_window(w);
}

TEST_F(WindowTest, NoBindingWhileATextInputHasTheFocus) {
    Window* w = open_test_window();
    auto* input = new QLineEdit(w->home_page());
    input->show();
    input->setFocus();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(is_text_input(QApplication::focusWidget()) || input->hasFocus());
    QTest::keyClick(input, Qt::Key_J);
    QTest::keyClick(input, Qt::Key_G);
    EXPECT_EQ(input->text(), "jg");
    EXPECT_FALSE(w->workbench().panes.sheet_open());
    close_window(w);
}

TEST_F(WindowTest, DiffMarkerOncePerPressOnTheOverlayAndNeverOnHome) {
    Window* w = open_test_window();
    Workbench& wb = w->workbench();
    const std::string on_home = capture_stderr([&] { QTest::keyClick(w, Qt::Key_D); });
    EXPECT_EQ(count_of(on_home, "qt_action_diff\n"), 0u);
    EXPECT_EQ(wb.panes.pane, Pane::CandidateDiff);
    w->render_now();
    const std::string on_overlay = capture_stderr([&] {
        QTest::keyClick(w, Qt::Key_D);
        QTest::keyClick(w, Qt::Key_D);
    });
    EXPECT_EQ(count_of(on_overlay, "qt_action_diff\n"), 2u);
    close_window(w);
}

TEST_F(WindowTest, ButtonsAndChipsTakeNoFocus) {
    Window* w = open_test_window();
    for (const char* id : {"mode-replay", "home-runs", "home-connect", "theme-toggle", "palette-open"}) {
        auto* button = w->home_page()->findChild<QWidget*>(QString::fromLatin1(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << id;
    }
    close_window(w);
}

TEST_F(WindowTest, WindowSizeFromTheVariable) {
    struct Case {
        const char* value;
        QSize size;
    };
    // Without a valid size: the default, within the screen's available area.
    const QSize fallback = QSize(1280, 800).boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size());
    for (const Case c : {Case{"1280x720", {1280, 720}}, Case{"800x600", {800, 600}}, Case{"+1024x+768", {1024, 768}},
                         Case{"4096x2160", {4096, 2160}}, Case{"799x600", fallback}, Case{"1280X720", fallback},
                         Case{"1280x720x1", fallback}}) {
        Window* w = open_window(build_workbench(false, {}), WindowOptions{parse_window_size(c.value)});
        EXPECT_EQ(w->size(), c.size) << c.value;
        close_window(w);
    }
}

// The first frame a new window shows is its home screen laid out, not halfway: the layouts the
// first layout pass asks for (pills fitting their texts, the header placing its chips) come
// before the paint. Before, the first frame showed empty chips and a cut header and footer,
// and the window then painted itself whole again.
TEST_F(WindowTest, TheFirstFrameShowsTheWindowLaidOut) {
    Window* w = open_window(build_workbench(false, {}), WindowOptions{WindowSize{1280, 800}});
    QImage first;
    w->on_next_frame([&] { first = w->screen()->grabWindow(w->winId()).toImage(); });
    QTRY_VERIFY_WITH_TIMEOUT(!first.isNull(), 5000);
    QTest::qWait(100);
    const QImage settled = w->screen()->grabWindow(w->winId()).toImage();
    ASSERT_EQ(first.size(), QSize(1280, 800));
    EXPECT_TRUE(first == settled);
    close_window(w);
}

// A burst of keys that arrives at once is applied key by key, and the window renders once
// for all of them rather than once per key.
TEST_F(WindowTest, AKeyBurstIsAppliedKeyByKeyWithOneRenderPerFrame) {
    Window* w = open_test_window();
    QTest::qWait(40);
    const bool before = light_theme();
    const auto renders = w->render_count();
    for (int i = 0; i < 41; ++i)
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("t")));
    QTest::qWait(60);
    EXPECT_EQ(light_theme(), !before);  // 41 toggles, each applied
    EXPECT_GE(w->render_count(), renders + 1);
    EXPECT_LE(w->render_count(), renders + 2);
    test::use_light_theme(before);
    close_window(w);
}

// The router names a key press by its key and the four modifiers of a binding, and names no key
// that a binding cannot: such a press reaches the widgets untouched.
TEST(KeyRouter, NamesAKeyPressAsABindingWouldOrNotAtAll) {
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* keystroke;  // nullptr: the router names no keystroke
    } cases[] = {
        {Qt::Key_J, Qt::NoModifier, "j"},
        {Qt::Key_Z, Qt::NoModifier, "z"},
        {Qt::Key_0, Qt::NoModifier, "0"},
        {Qt::Key_9, Qt::KeypadModifier, "9"},  // the keypad's digits are the digits
        {Qt::Key_K, Qt::ControlModifier, "ctrl-k"},
        {Qt::Key_Left, Qt::ShiftModifier, "shift-left"},
        {Qt::Key_Enter, Qt::KeypadModifier, "enter"},
        {Qt::Key_Return, Qt::NoModifier, "enter"},
        {Qt::Key_BracketRight, Qt::NoModifier, "]"},
        {Qt::Key_Tab, Qt::MetaModifier | Qt::AltModifier, "alt-cmd-tab"},
        {Qt::Key_PageDown, Qt::NoModifier, nullptr},
        {Qt::Key_F5, Qt::ControlModifier, nullptr},
        {Qt::Key_Shift, Qt::ShiftModifier, nullptr},
    };
    for (const auto& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        const std::optional<Keystroke> named = keystroke_of(event);
        if (c.keystroke) {
            EXPECT_EQ(named, parse_keystroke(c.keystroke)) << c.keystroke;
        } else {
            EXPECT_FALSE(named) << c.key;
        }
    }
}

// The home screen's own background as painted: the margin left of the sidebar.
QColor root_background(Window* w) {
    auto* root = w->findChild<QWidget*>(QStringLiteral("home-root"));
    return QColor(root->grab().toImage().pixel(2, root->height() / 2));
}

TEST_F(WindowTest, ThemeToggleRerendersEveryWindow) {
    Window* first = open_test_window();
    Window* second = open_test_window();
    const bool before = light_theme();
    const auto count_first = first->render_count();
    const auto count_second = second->render_count();
    QTest::keyClick(first, Qt::Key_T);
    QCoreApplication::processEvents();
    EXPECT_EQ(light_theme(), !before);
    EXPECT_GT(first->render_count(), count_first);
    EXPECT_GT(second->render_count(), count_second);
    for (Window* w : {first, second}) {
        auto* toggle = w->home_page()->findChild<QPushButton*>(QStringLiteral("theme-toggle"));
        EXPECT_EQ(toggle->text(), light_theme() ? "Dark theme" : "Light theme");
        EXPECT_EQ(root_background(w), kit::colour(Slot::WindowBackground));
    }
    // A window opened after the toggle draws with the toggled palette at once.
    Window* third = open_test_window();
    EXPECT_EQ(root_background(third), QColor(light_theme() ? "#eef2f1" : "#0d181d"));
    QTest::keyClick(first, Qt::Key_T);
    EXPECT_EQ(light_theme(), before);
    for (Window* w : {first, second, third}) close_window(w);
}

// A widget that only reads a slot where it paints, and keeps a palette of its own that an
// application palette change does not reach.
class SlotProbe : public QWidget {
public:
    explicit SlotProbe(QWidget* parent) : QWidget(parent) {
        setPalette(QPalette(Qt::red));
        setGeometry(0, 0, 40, 40);
    }
    QColor painted;

protected:
    void paintEvent(QPaintEvent*) override {
        painted = kit::colour(Slot::Accent);
        QPainter(this).fillRect(rect(), painted);
    }
};

TEST_F(WindowTest, AWidgetPaintingASlotRepaintsOnAToggleWithNoCodeOfItsOwn) {
    const test::ThemeRestore restore;
    Window* w = open_test_window();
    auto* probe = new SlotProbe(w);
    probe->show();
    probe->raise();
    QCoreApplication::processEvents();
    ASSERT_EQ(probe->painted, kit::colour(Slot::Accent));
    for (int i = 0; i < 2; ++i) {
        const QColor before = probe->painted;
        toggle_theme();
        QCoreApplication::processEvents();
        EXPECT_NE(probe->painted, before);
        EXPECT_EQ(probe->painted, kit::colour(Slot::Accent));
        // The chips keep their colours between renders: the sections that skip an unchanged
        // model still colour them again. The render the toggle asks for may wait for the next
        // frame (one came just before), so wait for it.
        const auto chips = w->home_page()->findChildren<kit::Chip*>();
        ASSERT_FALSE(chips.empty());
        const auto chip_coloured = [](kit::Chip* chip) {
            return !chip->isVisible() || shows_colour(chip, kit::colour(Slot::ChipBackground)) ||
                   shows_colour(chip, kit::colour(Slot::ActiveChipBackground)) ||
                   shows_colour(chip, kit::colour(Slot::PanelBackground));
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::all_of(chips.begin(), chips.end(), chip_coloured); }, 1000));
        for (kit::Chip* chip : chips) {
            SCOPED_TRACE(chip->objectName().toStdString());
            EXPECT_TRUE(chip_coloured(chip));
        }
    }
    close_window(w);
}

TEST_F(WindowTest, ClosingDropsTheWorkbench) {
    std::shared_ptr<Workbench> wb = build_workbench(false, {});
    std::weak_ptr<Workbench> weak = wb;
    Window* w = open_window(std::move(wb), WindowOptions{WindowSize{1280, 800}});
    close_window(w);
    // The window held the only strong reference: the Workbench is gone with it.
    EXPECT_TRUE(weak.expired());
}

TEST_F(WindowTest, CloseMovesTheGenerationThatWorkersCheck) {
    Window* w = open_test_window();
    std::shared_ptr<GenerationCounter> generation = w->workbench().handles.generation;
    const std::uint64_t before = generation->load();
    // Before the close, the pump applies what a worker posts.
    Workbench& wb = w->workbench();
    post_message(*wb.handles.message_queue, *generation, generation->load(), msg::StatusLine{"before close"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return wb.connection.status_line.text() == "before close"; }, 1000));
    // The wait below runs the window's deferred delete, which frees the workbench: the check
    // goes through the queue, which the test holds too.
    std::shared_ptr<MessageQueue> queue = wb.handles.message_queue;
    QPointer<Window> guard(w);
    w->close();
    EXPECT_EQ(generation->load(), before + 1);
    // After it the pump has stopped: even a message of the new generation stays in the queue.
    post_message(*queue, *generation, generation->load(), msg::StatusLine{"after close"});
    EXPECT_EQ(queue->size(), 1u);
    QTest::qWait(250);
    EXPECT_EQ(queue->size(), 1u);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(WindowTest, HomeHeaderAndFooterTexts) {
    Window* w = open_test_window(true);
    auto text_of = [&](const char* id) {
        if (auto* label = w->findChild<QLabel*>(QString::fromLatin1(id))) return label->text();
        return w->findChild<QPushButton*>(QString::fromLatin1(id))->text();
    };
    EXPECT_EQ(text_of("home-context"), "unopened / no run selected");
    EXPECT_EQ(text_of("home-connect"), "Connect");
    EXPECT_EQ(text_of("palette-open"), "Search  Ctrl K");
    // The chips keep their labels; their tooltips name their keys, as the search field does
    // (once laid out: a chip cut short shows its whole label there instead).
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const auto& [id, tip] : {std::pair{"home-runs", "Runs  g"}, std::pair{"home-connect", "Connect  r"},
                                  std::pair{"theme-toggle", light_theme() ? "Dark theme  t" : "Light theme  t"}})
        EXPECT_EQ(w->findChild<QWidget*>(QString::fromLatin1(id))->toolTip(), QString::fromUtf8(tip)) << id;
    EXPECT_EQ(text_of("home-footer-operations"), "Read-only inspection");
    EXPECT_EQ(text_of("home-footer-commands"), "No live robot commands");
    // Selected wins over disabled: Replay is drawn selected, Compare muted.
    auto* replay = w->findChild<QWidget*>(QStringLiteral("mode-replay"));
    EXPECT_EQ(QColor(replay->grab().toImage().pixel(1, 1)), kit::colour(Slot::ActiveChipBackground));
    EXPECT_TRUE(shows_colour(w->findChild<QWidget*>(QStringLiteral("mode-replay-label")), kit::colour(Slot::Accent)));
    auto* compare = w->findChild<QWidget*>(QStringLiteral("mode-compare"));
    EXPECT_TRUE(shows_colour(w->findChild<QWidget*>(QStringLiteral("mode-compare-label")), kit::colour(Slot::MutedText)));
    EXPECT_TRUE(compare->isEnabled());  // keeps its click
    close_window(w);
}

}  // namespace
}  // namespace lw
