// The scene sections on the offscreen platform: a scene prepared by the scripted service goes
// from PREPARING through LOADING to the scene view; the wheel zooms; a press and a drag on the
// lanes move the cursor and the next frame request asks for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>

#include "client/scene_operations.hpp"
#include "protocol/number_text.hpp"
#include "fixtures.hpp"
#include "recording_host.hpp"
#include "scene_fixture.hpp"
#include "scripted_service.hpp"
#include "views/model/home/home_frame.hpp"
#include "views/home/scene_inspector.hpp"
#include "views/home/scene_panel.hpp"
#include "views/home/timeline_strip.hpp"

namespace lw {
namespace {

using namespace std::chrono_literals;

// The scene sections of one side in a plain window, driven by hand: the test plays the part
// of the pump (scene ticks, the scene workers' client calls, the render).
class SceneSections : public ::testing::Test {
protected:
    void SetUp() override {
        host.run_inline = true;
        test::fixtures::answer_everything(service);
        test::connect(wb);
        window.resize(1100, 640);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        auto* row = new QWidget(&window);
        auto* stage = new QHBoxLayout(row);
        panel = new ScenePanelSection(row, context, ArmSide::A);
        inspector = new SceneInspectorSection(row, context);
        inspector->setFixedWidth(292);
        stage->addWidget(panel, 1);
        stage->addWidget(inspector);
        column->addWidget(row, 1);
        timeline = new TimelineSection(&window, context);
        column->addWidget(timeline);
        window.show();
        render();
    }

    void render() {
        const frame::HomeFrame frame = frame::home_frame(wb, now);
        panel->apply(wb, frame);
        inspector->apply(wb, frame);
        timeline->apply(wb, frame);
        QApplication::processEvents();
    }

    // One scene tick and the scene workers' calls it asks for, answered at once.
    std::vector<SceneRequest> tick_and_answer() {
        std::vector<SceneRequest> requests = scene_tick(wb.scenes.scene_a, now);
        const ServiceClient client(service.socket_path(), "slice");
        for (const SceneRequest& r : requests) {
            if (const auto* p = std::get_if<PrepareRequest>(&r)) {
                auto answer = scene_summary(client, p->job_id, p->control, p->seed);
                EXPECT_TRUE(answer) << "summary";
                if (answer) on_scene_prepared(wb.scenes.scene_a, p->generation, *answer, now);
            } else if (const auto* f = std::get_if<FrameRequest>(&r)) {
                auto answer = scene_frame(client, f->job_id, f->control, f->seed, f->t, f->scene_id);
                EXPECT_TRUE(answer) << "frame";
                if (answer) on_scene_frame(wb.scenes.scene_a, f->generation, f->scene_id, *answer, f->t, now);
            }
        }
        return requests;
    }

    QString card_badge() const { return panel->panel()->card()->badge()->text(); }

    test::ScriptedService service;
    Workbench wb;
    test::RecordingHost host;  // runs the scene workers at once
    PageContext context{wb, host};
    Instant now = Instant(200h);
    QWidget window;
    ScenePanelSection* panel = nullptr;
    SceneInspectorSection* inspector = nullptr;
    TimelineSection* timeline = nullptr;
};

TEST_F(SceneSections, PreparedSceneGoesFromPreparingThroughLoadingToTheView) {
    EXPECT_EQ(card_badge(), "NO RUN");
    set_scene_selection(wb.scenes.scene_a, std::string("0a1b"), "Canonical gate · 0a1b", {{"healthy_known_good", 7}}, now);
    render();
    EXPECT_EQ(card_badge(), "PREPARING");
    EXPECT_TRUE(panel->panel()->card()->isVisible());
    EXPECT_FALSE(window.findChild<QWidget*>("scene-view")->isVisible());
    EXPECT_EQ(timeline->strip()->note()->text(), "Timeline lanes appear when a scene is ready.");

    // The summary answer: ready, 12.5 s, no frame yet.
    const auto first = tick_and_answer();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<PrepareRequest>(first[0]));
    render();
    EXPECT_EQ(card_badge(), "LOADING");
    const std::string shown = num::fixed_text(wb.scenes.scene_a.playback_cursor, 2);
    EXPECT_EQ(panel->panel()->card()->body()->text().toStdString(), "Frame at " + shown + " s requested from the service");
    EXPECT_TRUE(timeline->strip()->lanes()->isVisible());
    EXPECT_EQ(timeline->strip()->play()->text(), "▶ Play");
    EXPECT_TRUE(timeline->strip()->play()->isEnabled());

    // The frame answer: the view replaces the card.
    now += 100ms;
    const auto second = tick_and_answer();
    ASSERT_FALSE(second.empty());
    render();
    auto* view = window.findChild<views::SceneCanvas*>("scene-view");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(panel->panel()->card()->isVisible());
    ASSERT_TRUE(view->input());
    EXPECT_EQ(view->input()->frame.scene_id, "sc1");
    // The scripted summary has no map → odom.
    EXPECT_EQ(inspector->inspector()->badge()->text(), "NO MAP POSE");
    EXPECT_EQ(inspector->inspector()->cursor_label()->text().toStdString(), shown + " s");

    // The wheel over the view zooms side A and asks for a render.
    const int renders = host.renders;
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent up(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(view, &up);
    EXPECT_FLOAT_EQ(wb.scenes.scene_a.zoom, 1.1f);
    EXPECT_EQ(host.renders, renders + 1);
    QWheelEvent down(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    for (int k = 0; k < 3; ++k) QApplication::sendEvent(view, &down);
    EXPECT_FLOAT_EQ(wb.scenes.scene_a.zoom, 1.0f);
    EXPECT_EQ(host.renders, renders + 4);

    // The play chip goes through the click listeners to the PlayPause action.
    ASSERT_FALSE(wb.scenes.scene_a.playing);
    QTest::mouseClick(timeline->strip()->play(), Qt::LeftButton);
    EXPECT_TRUE(wb.scenes.scene_a.playing);
}

TEST_F(SceneSections, PressAndDragOnTheLanesMoveTheCursorAndRequestThatFrame) {
    set_scene_selection(wb.scenes.scene_a, std::string("0a1b"), "Canonical gate · 0a1b", {{"healthy_known_good", 7}}, now);
    tick_and_answer();
    now += 100ms;
    tick_and_answer();
    render();
    views::TimelineCanvas* lanes = timeline->strip()->lanes();
    ASSERT_TRUE(lanes->isVisible());
    const TimelineBounds b = *wb.scenes.scene_a.timeline_bounds;
    ASSERT_EQ(b.present, 1u);
    const QPoint origin = lanes->mapTo(&window, QPoint(0, 0));
    EXPECT_EQ(b.x, origin.x());
    EXPECT_EQ(b.width, lanes->width());

    // Half way along the inner width: half of 12.5 s.
    const int renders = host.renders;
    const QPoint middle(8 + (lanes->width() - 16) / 2, lanes->height() / 2);
    QTest::mousePress(lanes, Qt::LeftButton, Qt::NoModifier, middle);
    const double expected = static_cast<double>(static_cast<float>(middle.x() - 8) / static_cast<float>(lanes->width() - 16)) * 12.5;
    EXPECT_NEAR(wb.scenes.scene_a.playback_cursor, expected, 1e-9);
    EXPECT_EQ(wb.scenes.scene_a.seek_target, wb.scenes.scene_a.playback_cursor);
    EXPECT_EQ(host.renders, renders + 1);

    // A drag to the first quarter, the primary button held.
    const QPointF quarter(8 + (lanes->width() - 16) / 4.0, lanes->height() / 2.0);
    QMouseEvent drag(QEvent::MouseMove, quarter, lanes->mapTo(&window, quarter), lanes->mapToGlobal(quarter), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lanes, &drag);
    QTest::mouseRelease(lanes, Qt::LeftButton, Qt::NoModifier, quarter.toPoint());
    const double cursor = wb.scenes.scene_a.playback_cursor;
    EXPECT_NEAR(cursor, 12.5 / 4, 0.1);
    EXPECT_EQ(host.renders, renders + 2);

    // The next tick asks the service for the frame at the new cursor.
    now += 1s;
    service.clear_log();
    const auto requests = tick_and_answer();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<FrameRequest>(requests[0]));
    EXPECT_DOUBLE_EQ(std::get<FrameRequest>(requests[0]).t, cursor);
    const auto log = service.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_DOUBLE_EQ(log[0].value["payload"]["t_s"].get<double>(), cursor);
    render();
    EXPECT_EQ(timeline->strip()->cursor_label()->text().toStdString(), num::fixed_text(cursor, 2) + " s");
}

TEST_F(SceneSections, APressBeforeTheSceneIsReadyChangesNothing) {
    render();
    const int renders = host.renders;
    QTest::mousePress(timeline->strip()->lanes(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    EXPECT_EQ(wb.scenes.scene_a.playback_cursor, 0.0);
    EXPECT_FALSE(wb.scenes.scene_a.seek_target);
    EXPECT_EQ(host.renders, renders);
}

}  // namespace
}  // namespace lw
