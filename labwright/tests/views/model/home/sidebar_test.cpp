/*
 * Checks the sidebar model, which is built from the connection, the scenes and the runs. The
 * connection decides whether runs and workspace are shown, scene A supplies the arms, layers and
 * ray switch, and the view mode decides how arms are marked. Tests change the workbench and then
 * build the model again, since a model already returned does not follow later changes. One test
 * also builds the palette, to compare the two captions of an arm.
 */
#include <gtest/gtest.h>

#include "home_fixture.hpp"
#include "views/model/home/palette_items.hpp"
#include "views/model/home/sidebar.hpp"

namespace lw::test {
namespace {

using home::sidebar_model;

TEST(Sidebar, NotConnectedShowsNoRunsEvenWhenCached) {
    auto wb = home_workbench();
    wb->connection.link = ServiceLink::Connected;
    wb->connection.label = "connected · local service";  // no workspace: not connected
    wb->runs.list = {run("0123456789abcdef", "canonical_gate")};
    const auto m = sidebar_model(wb->connection, wb->scenes, wb->runs);
    // The count is of the runs shown and not of those held: one run is in the list, yet the header
    // says 0.
    EXPECT_EQ(m.runs_header, "RUNS / 0");
    EXPECT_TRUE(m.history.empty());
    EXPECT_TRUE(m.readonly_chip);
    EXPECT_EQ(m.workspace_context, "unopened");
    EXPECT_EQ(m.workspace_scope, "Source scope · unavailable");
    EXPECT_TRUE(m.layers.empty());
    EXPECT_TRUE(m.arms.empty());
    // The label names what a click would do, so "Hide" means the rays are on. The control is muted
    // here, where scene A has no summary.
    EXPECT_EQ(m.rays.label, "Hide lidar rays");
    EXPECT_TRUE(m.rays.muted);
    EXPECT_FALSE(m.not_recorded);
}

TEST(Sidebar, RunRowsAndPaging) {
    auto wb = home_workbench();
    connect(*wb);
    const std::string long_id = "3f2a1b4c-0000-4000-8000-123456789abc";
    // The three runs cover an id longer than eight characters, which is cut, shorter ids, which
    // are shown whole, and an empty check name, which reads "Unreported".
    wb->runs.list = {run(long_id, "paired_simulation"), run("ab12c", "slice_preflight"), run("q", "")};
    wb->scenes.scene_a.run_job_id = long_id;
    wb->runs.next_cursor = "c2";
    // Loading mutes the "Load more runs" chip but does not remove it; its presence depends on
    // next_cursor, as the end of this test shows.
    wb->runs.history_loading = true;
    const auto m = sidebar_model(wb->connection, wb->scenes, wb->runs);
    EXPECT_EQ(m.runs_header, "RUNS / 3");
    ASSERT_EQ(m.history.size(), 3u);
    // The chip's id holds the full run id, so two runs whose labels begin with the same eight
    // characters still have distinct chips.
    EXPECT_EQ(m.history[0].chip.id, "home-history-" + long_id);
    EXPECT_EQ(m.history[0].chip.label, "3f2a1b4c · Paired simulation");
    EXPECT_TRUE(m.history[0].chip.active);
    EXPECT_TRUE(m.history[0].loadable);
    EXPECT_EQ(m.history[1].chip.label, "ab12c · Slice preflight");
    EXPECT_FALSE(m.history[1].chip.active);
    // Whether a run can be loaded follows its check: the paired simulation can, the slice
    // preflight cannot. The row still carries its run choice.
    EXPECT_FALSE(m.history[1].loadable);
    EXPECT_EQ(m.history[1].run, (RunChoice{"ab12c", RunList::Home}));
    EXPECT_EQ(m.history[2].chip.label, "q · Unreported");
    ASSERT_TRUE(m.more);
    EXPECT_EQ(m.more->label, "Load more runs");
    EXPECT_TRUE(m.more->muted);
    EXPECT_EQ(m.workspace_context, "slice");
    EXPECT_EQ(m.workspace_scope, "Source scope · repo/src");
    wb->connection.read_only = true;
    // The chip is present while the workbench can be written to and goes once read_only is set, so
    // it must not be read as a sign of read-only state.
    EXPECT_FALSE(sidebar_model(wb->connection, wb->scenes, wb->runs).readonly_chip);
    wb->runs.next_cursor.reset();
    EXPECT_FALSE(sidebar_model(wb->connection, wb->scenes, wb->runs).more);
}

// Each role has its short caption in the sidebar and its full one in the palette; a role word
// that is not ours, a near miss included, shows as it came in both.
TEST(Sidebar, ArmCaptionsByRole) {
    struct Case {
        const char* control;
        const char* sidebar;
        const char* palette;
    };
    // The last three rows are a change of case, a shortened word and a longer one. None may pick
    // up a caption, so the role must match in full.
    const Case cases[] = {
        {"candidate", "Candidate · 1", "Candidate · seed 1"},
        {"healthy_known_good", "Healthy · 1", "Healthy known-good · seed 1"},
        {"frozen_failing_baseline", "Frozen fault · 1", "Frozen failing baseline · seed 1"},
        {"unchanged_failing_baseline_rerun", "Unchanged rerun · 1", "Unchanged failing rerun · seed 1"},
        {"CANDIDATE", "CANDIDATE · 1", "CANDIDATE · seed 1"},
        {"healthy", "healthy · 1", "healthy · seed 1"},
        {"frozen_failing_baseline_v2", "frozen_failing_baseline_v2 · 1", "frozen_failing_baseline_v2 · seed 1"},
    };
    for (const Case& c : cases) {
        auto wb = home_workbench();
        wb->scenes.scene_a.arms = {{c.control, 1}};
        const auto m = sidebar_model(wb->connection, wb->scenes, wb->runs);
        ASSERT_EQ(m.arms.size(), 1u);
        EXPECT_EQ(m.arms[0].label, c.sidebar) << c.control;
        const auto groups = home::palette_groups(wb->scenes, wb->runs);
        ASSERT_EQ(groups[4].items.size(), 1u);
        EXPECT_EQ(groups[4].items[0].label, c.palette) << c.control;
        // The choice keeps the role word as received, even where the label shows a caption, so the
        // arm can still be found by its raw name.
        EXPECT_EQ(std::get<home::ArmChoice>(groups[4].items[0].choice).control, c.control);
    }
}

TEST(Sidebar, ArmPrefixesInCompare) {
    auto wb = home_workbench();
    // Two arms share a role and differ only in seed, so the role alone does not identify an arm.
    wb->scenes.scene_a.arms = {{"healthy_known_good", 7}, {"frozen_failing_baseline", 7}, {"frozen_failing_baseline", 9}};
    wb->scenes.scene_a.arm_index = 0;
    // Scene B is given no arms of its own; its index points into the list of scene A, so 2 means
    // the arm with seed 9.
    wb->scenes.scene_b.arm_index = 2;
    wb->scenes.scene_b.run_job_id = "r";
    wb->scenes.view_mode = Mode::Compare;
    auto m = sidebar_model(wb->connection, wb->scenes, wb->runs);
    ASSERT_EQ(m.arms.size(), 3u);
    EXPECT_EQ(m.arms[0].label, "A · Healthy · 7");
    EXPECT_EQ(m.arms[1].label, "Frozen fault · 7");
    EXPECT_EQ(m.arms[2].label, "B · Frozen fault · 9");
    EXPECT_TRUE(m.arms[0].active);
    EXPECT_FALSE(m.arms[1].active);
    EXPECT_TRUE(m.arms[2].active);
    EXPECT_EQ(m.arms[2].id, "scene-arm-2");
    EXPECT_EQ(m.arm_choices, (std::vector<ArmChoice>{{"healthy_known_good", 7}, {"frozen_failing_baseline", 7}, {"frozen_failing_baseline", 9}}));
    // Side B without a run has no prefix; outside Compare no prefixes, side A's arm active.
    wb->scenes.scene_b.run_job_id.reset();
    EXPECT_EQ(sidebar_model(wb->connection, wb->scenes, wb->runs).arms[2].label, "Frozen fault · 9");
    wb->scenes.view_mode = Mode::Replay;
    m = sidebar_model(wb->connection, wb->scenes, wb->runs);
    EXPECT_EQ(m.arms[0].label, "Healthy · 7");
    EXPECT_TRUE(m.arms[0].active);
    EXPECT_FALSE(m.arms[2].active);
}

TEST(Sidebar, LayersRaysAndNotRecorded) {
    auto wb = home_workbench();
    wb->scenes.scene_a.prepared_summary = ready_summary(10.0);
    // An absent topic becomes a layer row in the warning tone. The transform row comes after it.
    wb->scenes.scene_a.prepared_summary->absent_topics = {"/scan"};
    // These names are joined with a comma and followed by a fixed sentence. They form a separate
    // note and add no layer rows.
    wb->scenes.scene_a.prepared_summary->not_recorded = {"/tf", "/odom"};
    wb->scenes.scene_a.show_rays = false;
    const auto m = sidebar_model(wb->connection, wb->scenes, wb->runs);
    ASSERT_EQ(m.layers.size(), 2u);
    EXPECT_EQ(m.layers[0].label, "/scan · no messages in this recording");
    EXPECT_EQ(m.layers[0].dot, Slot::Warning);
    EXPECT_EQ(m.layers[0].text, Slot::Warning);
    EXPECT_EQ(m.layers[1].label, "TF map → odom · never published");
    EXPECT_EQ(m.rays.label, "Show lidar rays");
    EXPECT_FALSE(m.rays.muted);
    EXPECT_EQ(m.not_recorded, "/tf, /odom. The scene shows only what was recorded.");
}

}  // namespace
}  // namespace lw::test
