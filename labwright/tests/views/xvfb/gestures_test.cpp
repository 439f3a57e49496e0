// Every control that opens an overlay or a page, on a real X display with X events: one click,
// a double click and its key, then letters typed. A double click is one gesture: it ends where
// one click ends, with the same requests sent, even where the first click put another control
// under the pointer (Details and the pane's Home chip, the ⋯ chip and its menu); the overlay it
// opens has the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "core/theme.hpp"
#include "x_window.hpp"

namespace lw {
namespace {

enum class Gesture { Click, DoubleClick, Key };

class GesturesOnX : public test::XWindowTest {
protected:
    bool menu_open() {
        QWidget* menu = w->findChild<QWidget*>(QStringLiteral("home-header-menu"));
        return menu && menu->isVisibleTo(w);
    }
    // The home screen at the root with nothing open, in the theme it started in.
    void reset(bool light) {
        while (wb().panes.overlay != HomeOverlay::None) key(test::keysym_escape);
        if (menu_open()) key(test::keysym_escape);
        if (wb().panes.pane != Pane::Home) click("back-home");
        if (light_theme() != light) key('t');
        settle();
        ASSERT_EQ(wb().panes.pane, Pane::Home);
        ASSERT_EQ(focus(), "root");
    }
    std::string query() { return w->findChild<QLineEdit*>(QStringLiteral("palette-query"))->text().toStdString(); }
};

struct Opener {
    const char* name;
    int width;
    std::function<void()> before;  // from the home screen, what leads to the control
    const char* id;                            // the control clicked
    std::uint32_t keysym;                      // its key, 0 for none
    bool control;
    Pane pane;
    HomeOverlay overlay;
    bool menu;            // the header's menu is open after it
    bool palette_typed;   // the letters typed after go into the palette's query
};

TEST_F(GesturesOnX, EveryOpenerEndsWhereOneClickEndsWithTheKeyboardWhereTheLettersBelong) {
    const auto on_pane = [this](char pane_key) {
        return [this, pane_key] { key(static_cast<unsigned char>(pane_key)); };
    };
    const auto nothing = [] {};
    const auto in_menu = [this] {
        click("home-header-more");
        ASSERT_TRUE(menu_open());
    };
    const Opener openers[] = {
        {"Search", 1280, nothing, "palette-open", 'k', true, Pane::Home, HomeOverlay::Palette, false, true},
        {"Search in the ⋯ menu", 800, in_menu, "palette-open", 'k', true, Pane::Home, HomeOverlay::Palette, false, true},
        {"the ⋯ chip", 800, nothing, "home-header-more", 0, false, Pane::Home, HomeOverlay::None, true, false},
        {"Runs", 1280, nothing, "home-runs", 'g', false, Pane::Home, HomeOverlay::RunsSheet, false, false},
        {"Runs in the ⋯ menu", 800, in_menu, "home-runs", 'g', false, Pane::Home, HomeOverlay::RunsSheet, false, false},
        {"Details", 1280, nothing, "home-open-inspector", 0, false, Pane::ServiceResult, HomeOverlay::None, false, false},
        {"Details in the ⋯ menu", 800, in_menu, "home-open-inspector", 0, false, Pane::ServiceResult, HomeOverlay::None, false, false},
        {"the dock's Logs", 1280, nothing, "home-dock-logs", 'l', false, Pane::ServiceLogs, HomeOverlay::None, false, false},
        {"the pane's Home chip", 1280, on_pane('l'), "back-home", 0, false, Pane::Home, HomeOverlay::None, false, false},
        {"the Home chip of Service result", 1280, [this] { click("home-open-inspector"); }, "back-home", 0, false,
         Pane::Home, HomeOverlay::None, false, false},
        {"the Result tab", 1280, on_pane('l'), "service-result-view", 0, false, Pane::ServiceResult, HomeOverlay::None, false, false},
        {"the Logs tab", 1280, on_pane('e'), "logs", 'l', false, Pane::ServiceLogs, HomeOverlay::None, false, false},
        {"the Artifacts tab", 1280, on_pane('l'), "service-artifacts", 0, false, Pane::ServiceArtifacts, HomeOverlay::None, false, false},
        {"the Evidence tab", 1280, on_pane('l'), "evidence-gaps", 0, false, Pane::EvidenceGaps, HomeOverlay::None, false, false},
        {"the Paired arms tab", 1280, on_pane('l'), "arm-inspector", 0, false, Pane::PairedArmInspector, HomeOverlay::None, false, false},
        {"the Recovery tab", 1280, on_pane('l'), "recovery-inspector", 0, false, Pane::Recovery, HomeOverlay::None, false, false},
        {"the Diagnostics tab", 1280, on_pane('l'), "retained-diagnostic", 0, false, Pane::RetainedDiagnostic, HomeOverlay::None, false,
         false},
        {"Editor", 1280, on_pane('l'), "candidate-editor", 'e', false, Pane::Editor, HomeOverlay::None, false, false},
        {"Review diff", 1280, on_pane('l'), "candidate-review", 'v', false, Pane::Review, HomeOverlay::None, false, false},
        {"Simulation plan", 1280, on_pane('l'), "plan-view", 0, false, Pane::SimulationPlan, HomeOverlay::None, false, false},
    };
    show(test::workbench_for(svc), 1280, 800);
    connect();
    const bool light = light_theme();
    for (const Opener& o : openers) {
        std::vector<std::string> sent_by_click;
        for (const Gesture g : {Gesture::Click, Gesture::DoubleClick, Gesture::Key}) {
            if (g == Gesture::Key && o.keysym == 0) continue;
            const char* how = g == Gesture::Click ? "one click" : g == Gesture::DoubleClick ? "a double click" : "its key";
            SCOPED_TRACE(std::string(o.name) + " × " + how + " at " + std::to_string(o.width));
            if (w->width() != o.width) {
                w->resize(o.width, o.width == 800 ? 600 : 800);
                ASSERT_TRUE(QTest::qWaitFor([&] { return w->width() == o.width; }, 3000));
                settle();
            }
            if (g != Gesture::Key) o.before();
            if (HasFatalFailure()) return;
            // A gesture of its own: Qt would pair its first press with the last click at this spot.
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
            const std::size_t before = operations().size();
            switch (g) {
            case Gesture::Click: click(o.id); break;
            case Gesture::DoubleClick: double_click(o.id); break;
            case Gesture::Key: key(o.keysym, o.control); break;
            }
            if (HasFatalFailure()) return;
            QTest::qWait(100);
            settle();
            EXPECT_EQ(wb().panes.pane, o.pane);
            EXPECT_EQ(wb().panes.overlay, o.overlay);
            EXPECT_EQ(menu_open(), o.menu);
            EXPECT_FALSE(wb().panes.mover.holding());
            EXPECT_EQ(focus(), o.palette_typed ? "palette-query" : "root");
            const std::vector<std::string> all = operations();
            const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
            if (g == Gesture::Click) {
                sent_by_click = sent;
            } else if (g == Gesture::DoubleClick) {
                EXPECT_EQ(sent, sent_by_click) << "the second press sent more";
            }
            // Letters typed after: into the palette's query, else the root's keys (the theme, the editor).
            const bool was_light = light_theme();
            type("te");
            if (o.palette_typed) {
                EXPECT_EQ(query(), "te");
                EXPECT_EQ(light_theme(), was_light) << "t toggled the theme under the palette";
                EXPECT_EQ(wb().panes.pane, Pane::Home);
            } else {
                EXPECT_NE(light_theme(), was_light) << "t did not act";
                EXPECT_EQ(wb().panes.pane, Pane::Editor) << "e did not act";
            }
            reset(light);
            if (HasFatalFailure()) return;
        }
    }
}

// Tab and Shift+Tab keep the palette: the focus stays in its query and the next letter is typed there.
TEST_F(GesturesOnX, TabAndShiftTabKeepThePalette) {
    show(test::workbench_for(svc), 1280, 800);
    connect();
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift+Tab" : "Tab");
        key('k', true);
        type("ru");
        const int before = releases.count;
        x.key_with(test::keysym_tab, shift ? test::keysym_shift : 0);
        delivered(before, shift ? 2 : 1);
        EXPECT_TRUE(wb().panes.palette_open());
        EXPECT_EQ(focus(), "palette-query");
        type("e");
        EXPECT_EQ(query(), "rue");
        EXPECT_EQ(wb().panes.pane, Pane::Home) << "e opened the editor";
        key(test::keysym_escape);
        key(test::keysym_escape);
        ASSERT_FALSE(wb().panes.palette_open());
    }
}

}  // namespace
}  // namespace lw
