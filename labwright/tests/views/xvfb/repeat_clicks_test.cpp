// The controls a user clicks in a row, on a real X display: each control × 2 and 3 clicks at
// 0.1, 0.25 and 0.7 s apart (the first two within the double-click time, the last past it).
// Every press counts on the kinds of control that say so (a stepper, a toggle, Load more, a
// scroll bar): the window takes no second press of a quick pair there, since the first press
// put nothing else under the pointer. On a control of another kind a quick pair is one gesture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "fixtures.hpp"
#include "views/model/fixed_controls.hpp"
#include "views/kit/text_label.hpp"
#include "x_window.hpp"

namespace lw {
namespace {

class RepeatClicksOnX : public test::XWindowTest {
protected:
    // `clicks` clicks at one point, `gap_ms` apart, each delivered before the next is sent.
    void clicks_at(QPoint at, int clicks, int gap_ms) {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        for (int i = 0; i < clicks; ++i) {
            if (i > 0) QTest::qWait(gap_ms);
            const int before = releases.count;
            x.click(at);
            EXPECT_TRUE(QTest::qWaitFor([&] { return releases.count > before; }, 3000));
            QApplication::processEvents();
        }
        settle();
    }
    void paired_arms(std::size_t attempt) {
        wb().job.current_job_id = test::fixtures::paired_job_id;
        wb().job.selected_result = Json::parse(R"({"check":"paired_simulation","outcome":"fail","attempts":[
            {"control":"baseline","seed":1},{"control":"candidate","seed":1},
            {"control":"baseline","seed":2},{"control":"candidate","seed":2}]})");
        wb().panes.selected_attempt = attempt;
        show_pane(wb().panes, Pane::PairedArmInspector);
        w->request_render();
        settle();
    }
    std::string arm_position() { return static_cast<kit::TextLabel*>(shown("arm-position"))->text().toStdString(); }
    // Every further page of runs comes back empty with a cursor, so Load more stays where it
    // was; it is enabled again once the last page asked is in. (Whether a page is in before the
    // next quick press is the service's pace: the press reaching the control is what counts.)
    void endless_empty_pages() {
        Json page = Json::object();
        page["jobs"] = Json::array();
        page["next_cursor"] = "c3";
        svc.answer("job.list", test::Reply::ok(page));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wb().runs.history_loading; }, 5000));
        w->request_render();
        settle();
    }
};

struct RepeatControl {
    const char* name;
    const char* id;                      // the control clicked; none for a scroll bar
    std::function<void()> before;        // puts the control on screen in its first state
    std::function<std::string(int)> after;  // what `n` clicks end in from the first state; empty: it toggles
    std::function<std::string()> read;
};

TEST_F(RepeatClicksOnX, EveryPressOnAControlClickedInARowCounts) {
    show(test::workbench_for(svc), 1280, 800);
    connect();
    const auto home = [this] {
        while (wb().panes.overlay != HomeOverlay::None) key(test::keysym_escape);
        if (wb().panes.pane != Pane::Home) click("back-home");
    };
    const RepeatControl controls[] = {
        {"Next arm", "arm-next", [this] { paired_arms(0); },
         [](int n) { return "Arm " + std::to_string(1 + n) + " / 4"; }, [this] { return arm_position(); }},
        {"Previous arm", "arm-prev", [this] { paired_arms(3); },
         [](int n) { return "Arm " + std::to_string(4 - n) + " / 4"; }, [this] { return arm_position(); }},
        {"More bytes", "arm-next-chunk",
         [this] {
             paired_arms(0);
             wb().panes.arm_artifact_kind = ArtifactKind::Log;
             wb().panes.arm_evidence_offset = 4096;
             w->request_render();
             settle();
         },
         nullptr, nullptr},
        {"Play/Pause", "scene-play", home, nullptr, [this] { return std::string(wb().scenes.scene_a.playing ? "playing" : "paused"); }},
        {"Show/Hide lidar rays", "scene-toggle-rays", home, nullptr,
         [this] { return std::string(wb().scenes.scene_a.show_rays ? "shown" : "hidden"); }},
        {"Load more runs", "home-more-history",
         [&] {
             home();
             endless_empty_pages();
         },
         nullptr, nullptr},
        {"Load more jobs", "more-history",
         [this] {
             show_pane(wb().panes, Pane::ServiceResult);
             w->request_render();
             settle();
             endless_empty_pages();
         },
         nullptr, nullptr},
    };
    // Every fixed control whose kind counts every press is clicked here, and no other.
    std::set<std::string> counting, clicked;
    for (const FixedControlRow& row : fixed_control_rows)
        if (counts_every_press(row.kind)) counting.insert(row.id);
    for (const RepeatControl& c : controls) clicked.insert(c.id);
    EXPECT_EQ(clicked, counting);
    for (const RepeatControl& c : controls) {
        for (const int n : {2, 3}) {
            for (const int gap : {100, 250, 700}) {
                SCOPED_TRACE(std::string(c.name) + " × " + std::to_string(n) + " clicks " + std::to_string(gap) + " ms apart");
                c.before();
                if (HasFatalFailure()) return;
                QWidget* control = shown(c.id);
                ASSERT_NE(control, nullptr);
                ASSERT_TRUE(control->isEnabled());
                const std::string first = c.read ? c.read() : std::string();
                test::PressCount presses;
                control->installEventFilter(&presses);
                clicks_at(control->mapToGlobal(control->rect().center()), n, gap);
                control->removeEventFilter(&presses);
                EXPECT_EQ(presses.count, n) << "a press did not reach the control";
                if (!c.read) continue;
                if (c.after) {
                    EXPECT_EQ(c.read(), c.after(n));
                    continue;
                }
                // A toggle: an even count of presses ends where it started.
                EXPECT_EQ(c.read() == first, n % 2 == 0) << c.read();
                // Back to where it started, for the next row.
                if (n % 2) clicks_at(control->mapToGlobal(control->rect().center()), 1, 0);
            }
        }
    }
}

// A control of another kind (a button: here the bindings chip, which shows or hides the
// approval bindings) takes a quick second press as a double click, one gesture: only the first
// press reaches it. Past the double-click time the second is a click of its own.
TEST_F(RepeatClicksOnX, AQuickSecondPressOnAButtonIsOneGestureWithTheFirst) {
    show(test::workbench_for(svc), 1280, 800);
    connect();
    show_pane(wb().panes, Pane::Review);
    w->request_render();
    settle();
    for (const int gap : {100, 250, 700}) {
        SCOPED_TRACE("2 clicks " + std::to_string(gap) + " ms apart");
        wb().workflow.show_review_bindings = false;
        w->request_render();
        settle();
        QWidget* control = shown("review-bindings");
        ASSERT_NE(control, nullptr);
        test::PressCount presses;
        control->installEventFilter(&presses);
        clicks_at(control->mapToGlobal(control->rect().center()), 2, gap);
        control->removeEventFilter(&presses);
        const bool one_gesture = gap < QGuiApplication::styleHints()->mouseDoubleClickInterval();
        EXPECT_EQ(presses.count, one_gesture ? 1 : 2);
        EXPECT_EQ(wb().workflow.show_review_bindings, one_gesture);
    }
}

// The scroll bars too: a click in the trough pages once, however quickly the next follows.
TEST_F(RepeatClicksOnX, EveryClickInAScrollBarTroughPages) {
    show(test::workbench_for(svc), 1280, 800);
    connect();
    for (const int n : {2, 3}) {
        for (const int gap : {100, 250, 700}) {
            SCOPED_TRACE(std::to_string(n) + " clicks " + std::to_string(gap) + " ms apart");
            key('k', true);
            QScrollBar* bar = w->findChild<QAbstractScrollArea*>(QStringLiteral("palette-list"))->verticalScrollBar();
            ASSERT_NE(bar, nullptr);
            bar->setValue(0);
            settle();
            const int step = bar->pageStep();
            // Three pages reach further than two.
            ASSERT_GT(bar->maximum(), 2 * step);
            clicks_at(bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - bar->width() - 4)), n, gap);
            EXPECT_EQ(bar->value(), std::min(bar->maximum(), n * step));
            key(test::keysym_escape);
        }
    }
}

}  // namespace
}  // namespace lw
