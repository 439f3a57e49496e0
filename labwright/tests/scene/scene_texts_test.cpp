/*
 * Checks the functions that turn scene summaries and frames into what a person reads: timeline
 * lanes, rows comparing arms A and B, inspector rows, notes and a badge. Each test builds small
 * records with the helpers at the top, calls one function and compares the result; no state passes
 * between tests. Texts are compared in full, with separators and rounding, so a change of wording
 * has to be made here as well. Row order and warning flags are part of the expected results.
 */
#include "scene/scene_texts.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lw {

// gtest finds these printers by argument-dependent lookup, which does not see into the unnamed
// namespace below. They have to stay directly in lw, or a failed comparison would print the rows
// without their texts.
void PrintTo(const InspectorRow& r, std::ostream* os) { *os << '{' << r.label << " | " << r.value << " | " << r.warn << '}'; }
void PrintTo(const CompareRow& r, std::ostream* os) {
    *os << '{' << r.label << " | " << r.a_text << " | " << r.b_text << " | " << r.differs << '}';
}

namespace {

SceneTopic topic(std::string name, std::uint64_t count, std::optional<std::vector<std::uint64_t>> bins = {}) {
    SceneTopic t;
    t.topic = std::move(name);
    t.count = count;
    t.bins = std::move(bins);
    return t;
}

// The edge exists even when first_s is missing, unlike in SceneTf{}. Lanes treat both as never
// published, but the badge and the inspector's warning flag tell them apart.
SceneTf map_odom_at(std::optional<double> first_s) {
    SceneTf tf;
    tf.map_odom = SceneEdgeStat{4, first_s};
    return tf;
}

// By default map → odom is first seen at 0.5 s, so tests about topics get no transform warning.
// Pass std::nullopt to leave the transforms out.
SceneSummary summary(std::vector<SceneTopic> topics, std::optional<SceneTf> tf = map_odom_at(0.5),
                     std::vector<std::string> absent = {}) {
    SceneSummary s;
    s.status = "ready";
    s.scene_id = "scene-1";
    s.topics = std::move(topics);
    s.tf = std::move(tf);
    s.absent_topics = std::move(absent);
    return s;
}

SceneFrame frame_with(std::optional<RobotPose> pose, std::optional<ScanFrame> scan = {},
                      std::vector<std::string> reasons = {}) {
    SceneFrame f;
    f.scene_id = "scene-1";
    f.robot_pose = std::move(pose);
    f.scan = std::move(scan);
    f.reasons = std::move(reasons);
    return f;
}

RobotPose pose_in(std::string frame, double x = 0, double y = 0, double yaw = 0) {
    RobotPose p;
    p.frame = std::move(frame);
    p.x = x;
    p.y = y;
    p.yaw = yaw;
    return p;
}

std::vector<std::string> labels(const std::vector<SceneLane>& lanes) {
    std::vector<std::string> out;
    for (const auto& l : lanes) out.push_back(l.label.str());
    return out;
}

TEST(PartnerArm, PrefersTheOppositeRoleWithTheSameSeed) {
    struct Case {
        std::vector<SceneArm> arms;
        std::size_t shown;
        std::optional<std::size_t> partner;
    };
    // An arm of the opposite role with the same seed wins, so seed 7 finds index 1 in the first
    // case. Without a seed match the first arm of the opposite role is taken. Role outranks seed:
    // baseline 4 pairs with healthy 9, not with candidate 4. With no opposite role at all, the
    // first other arm serves. A single arm, an empty list or a shown index past the end has no
    // partner.
    const Case cases[] = {
        {{{"frozen_failing_baseline", 3}, {"frozen_failing_baseline", 7}, {"healthy_known_good", 7}}, 2, 1},
        {{{"frozen_failing_baseline", 3}, {"frozen_failing_baseline", 5}, {"healthy_known_good", 7}}, 2, 0},
        {{{"candidate", 3}, {"healthy_known_good", 7}}, 1, 0},
        {{{"healthy_known_good", 7}, {"candidate", 3}}, 0, 1},
        {{{"unchanged_failing_baseline_rerun", 7}, {"healthy_known_good", 1}, {"healthy_known_good", 7}}, 0, 2},
        {{{"frozen_failing_baseline", 4}, {"candidate", 4}, {"healthy_known_good", 9}}, 0, 2},
        {{{"candidate", 1}, {"candidate", 2}, {"candidate", 3}}, 2, 0},
        {{{"healthy_known_good", 7}}, 0, std::nullopt},
        {{{"healthy_known_good", 7}, {"candidate", 3}}, 2, std::nullopt},
        {{}, 0, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(partner_arm(cases[i].arms, cases[i].shown), cases[i].partner) << "case " << i;
    }
}

TEST(HeadBeforeDot, CutsAtTheFirstSeparator) {
    EXPECT_EQ(head_before_dot("/scan · 3 msgs · x"), "/scan");
    EXPECT_EQ(head_before_dot("TF map → odom · never published"), "TF map → odom");
    // The separator includes its spaces, so a bare dot inside a word does not cut, and a text
    // without a separator comes back whole.
    EXPECT_EQ(head_before_dot("no separator·here"), "no separator·here");
    EXPECT_EQ(head_before_dot(""), "");
}

TEST(ArmSceneFacts, ScanLanesThenTheTransformLane) {
    SceneSummary s = summary({topic("/workbench/scan", 0), topic("/clock", 9), topic("/scan", 12, {{1, 0, 3}})},
                             map_odom_at(1.234));
    s.bin_s = 0.25;
    // /scan comes first although the summary lists /workbench/scan before it, and /clock gets no
    // lane. The label rounds 1.234 to 1.23 while the mark keeps the full value. A listed topic
    // without bins has empty Bins, not the Empty mark of an absent topic.
    const auto lanes = arm_scene_facts(s);
    ASSERT_EQ(lanes.size(), 3u);
    EXPECT_EQ(lanes[0].label, "/scan · 12 msgs");
    EXPECT_EQ(lanes[0].marks, (SceneLane::Marks{SceneLane::Bins{{1, 0, 3}}}));
    EXPECT_EQ(lanes[0].bin_s, 0.25);
    EXPECT_FALSE(lanes[0].warn);
    EXPECT_EQ(lanes[1].label, "/workbench/scan · 0 msgs");
    EXPECT_EQ(lanes[1].marks, (SceneLane::Marks{SceneLane::Bins{}}));
    EXPECT_TRUE(lanes[1].warn);
    EXPECT_EQ(lanes[2].label, "TF map → odom · from T+1.23 s");
    EXPECT_EQ(lanes[2].marks, (SceneLane::Marks{SceneLane::FirstSeen{1.234}}));
    EXPECT_FALSE(lanes[2].warn);
    for (const auto& l : lanes) EXPECT_EQ(l.side, 0);
}

TEST(ArmSceneFacts, MissingSignals) {
    struct Case {
        std::optional<SceneTf> tf;
    };
    // No transform record, an edge without a first time and a record without the edge must all
    // give the same lane.
    for (const Case& c : {Case{std::nullopt}, Case{map_odom_at(std::nullopt)}, Case{SceneTf{}}}) {
        const auto lanes = arm_scene_facts(summary({}, c.tf, {"/workbench/scan"}));
        ASSERT_EQ(lanes.size(), 2u);
        EXPECT_EQ(lanes[0].label, "/workbench/scan · no messages in this recording");
        EXPECT_EQ(lanes[0].marks, SceneLane::Marks{SceneLane::Empty{}});
        EXPECT_TRUE(lanes[0].warn);
        EXPECT_EQ(lanes[1].label, "TF map → odom · never published");
        EXPECT_EQ(lanes[1].marks, SceneLane::Marks{SceneLane::Empty{}});
        EXPECT_TRUE(lanes[1].warn);
    }
    // A topic counts as listed before it counts as absent; the bin width defaults to 1 s.
    const auto listed = arm_scene_facts(summary({topic("/scan", 2)}, map_odom_at(0.0), {"/scan"}));
    EXPECT_EQ(listed[0].label, "/scan · 2 msgs");
    EXPECT_EQ(listed[0].bin_s, 1.0);
}

TEST(CompareRows, PairsLanesByTopicAndPutsBOnlyLanesLast) {
    const SceneSummary a = summary({topic("/scan", 3)}, map_odom_at(0.5));
    const SceneSummary b = summary({topic("/workbench/scan", 4), topic("/scan", 0)}, std::nullopt);
    const auto lanes = compare_rows(a, b);
    // A's lanes set the order, and each is followed by B's lane of the same topic. /workbench/scan
    // exists in B alone, so it comes after the transform pair. Side 1 stands for A and 2 for B.
    EXPECT_EQ(labels(lanes), (std::vector<std::string>{
                                 "A /scan · 3 msgs",
                                 "B /scan · 0 msgs",
                                 "A TF map → odom · from T+0.50 s",
                                 "B TF map → odom · never published",
                                 "B /workbench/scan · 4 msgs",
                             }));
    const std::vector<int> sides = {1, 2, 1, 2, 2};
    for (std::size_t i = 0; i < lanes.size(); ++i) EXPECT_EQ(lanes[i].side, sides[i]) << i;
    EXPECT_TRUE(lanes[1].warn);
    EXPECT_EQ(lanes[2].marks, (SceneLane::Marks{SceneLane::FirstSeen{0.5}}));
}

TEST(TopicCompareRows, TopicRowsAndNotes) {
    struct Case {
        std::vector<SceneTopic> a, b;
        std::vector<CompareRow> topic_rows;  // in their order after the differing-first sort
        std::vector<Shown> notes;
    };
    // Whether a row differs depends on having messages, not on how many: 3 against 5 is equal, 0
    // against 5 is not. A topic missing from one arm differs even from one listed with 0 messages.
    // A note needs messages in at least one arm, and /odom gets neither row nor note.
    const Case cases[] = {
        {{topic("/scan", 0)}, {topic("/scan", 0)}, {{"/scan", "0 msgs", "0 msgs", false}}, {}},
        {{topic("/scan", 3)}, {topic("/scan", 5)}, {{"/scan", "3 msgs", "5 msgs", false}},
         {"Both arms have /scan messages."}},
        {{topic("/scan", 0)}, {topic("/scan", 5)}, {{"/scan", "0 msgs", "5 msgs", true}},
         {"Only B has /scan messages."}},
        {{topic("/clock", 8)}, {}, {{"/clock", "8 msgs", "none", true}}, {"Only A has /clock messages."}},
        {{}, {topic("/workbench/scan", 0)}, {{"/workbench/scan", "none", "0 msgs", true}}, {}},
        {{topic("/odom", 8)}, {topic("/odom", 0)}, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto cmp = topic_compare_rows(summary(c.a), summary(c.b), std::nullopt, std::nullopt);
        std::vector<CompareRow> topic_rows;
        for (const auto& r : cmp.rows) {
            // The two fixed rows are left out here and covered by the + 2 in the size check below.
            if (r.label != "map → odom" && r.label != "Robot frame") topic_rows.push_back(r);
        }
        EXPECT_EQ(topic_rows, c.topic_rows) << "case " << i;
        EXPECT_EQ(cmp.notes, c.notes) << "case " << i;
        EXPECT_EQ(cmp.rows.size(), c.topic_rows.size() + 2) << "case " << i;
    }
}

TEST(TopicCompareRows, TransformAndRobotRowsWithDifferingRowsFirst) {
    // 0.125 is an exact tie between 0.12 and 0.13 and goes to the even digit, 0.12.
    const SceneSummary a = summary({topic("/scan", 3), topic("/clock", 1)}, map_odom_at(0.125));
    const SceneSummary b = summary({topic("/scan", 3), topic("/clock", 0)}, map_odom_at(std::nullopt));
    const auto cmp = topic_compare_rows(a, b, frame_with(pose_in("map")), frame_with(std::nullopt));
    // Sorting moves the differing rows up but keeps their order among themselves, so /scan, the
    // one equal row, drops from first to last. The notes keep the unsorted order, with /scan
    // first.
    EXPECT_EQ(cmp.rows, (std::vector<CompareRow>{
                            {"/clock", "1 msgs", "0 msgs", true},
                            {"map → odom", "from 0.12 s", "never", true},
                            {"Robot frame", "map", "no pose", true},
                            {"/scan", "3 msgs", "3 msgs", false},
                        }));
    EXPECT_EQ(cmp.notes, (std::vector<Shown>{
                             "Both arms have /scan messages.",
                             "Only A has /clock messages.",
                             "Only A publishes map → odom, so only A places the robot on the map.",
                         }));

    // A missing frame and a frame without a pose both read "no pose", so that row does not differ.
    const auto same = topic_compare_rows(summary({}, std::nullopt), summary({}), std::nullopt,
                                         frame_with(std::nullopt));
    EXPECT_EQ(same.rows, (std::vector<CompareRow>{
                             {"map → odom", "never", "from 0.50 s", true},
                             {"Robot frame", "no pose", "no pose", false},
                         }));
    EXPECT_EQ(same.notes,
              (std::vector<Shown>{"Only B publishes map → odom, so only B places the robot on the map."}));
}

TEST(SceneInspectorRows, SignalRowsWithoutAFrame) {
    const auto facts = scene_inspector_rows(
        summary({topic("/workbench/scan", 0), topic("/scan", 40)}, map_odom_at(2.005)), std::nullopt);
    EXPECT_EQ(facts.rows, (std::vector<InspectorRow>{
                              {"/scan", "40 messages", false},
                              {"/workbench/scan", "0 messages", true},
                              {"map → odom", "from T+2.00 s", false},
                          }));
    EXPECT_TRUE(facts.notes.empty());
    EXPECT_EQ(facts.badge_label, "RECORDED");
    // The listed topic with 0 messages warns in its own row but leaves the badge alone; for the
    // badge, a scan topic has to be among the absent ones.
    EXPECT_EQ(facts.badge_text, "The recorded signals are present");
    EXPECT_FALSE(facts.badge_warn);

    const auto no_edge = scene_inspector_rows(summary({}, std::nullopt, {"/scan"}), std::nullopt);
    EXPECT_EQ(no_edge.rows, (std::vector<InspectorRow>{
                                {"/scan", "no messages", true},
                                {"map → odom", "never published", true},
                            }));
    // The text follows the first time, the warning follows the edge: this edge exists without a
    // first time, so the row says "never published" but does not warn.
    const auto no_first = scene_inspector_rows(summary({}, map_odom_at(std::nullopt)), std::nullopt);
    EXPECT_EQ(no_first.rows, (std::vector<InspectorRow>{{"map → odom", "never published", false}}));
}

TEST(SceneInspectorRows, RobotAndScanAtTheCursor) {
    ScanFrame scan;
    scan.points = {{1, 2}, {3, 4}, {5, 6}};
    scan.placement = "header_stamp";
    scan.age_s = 1.5;
    scan.stale = true;
    scan.downsampled = true;
    scan.projection_warning = true;
    // Notes from the scan's flags come first, then the frame's reasons in their given order.
    // no_scan_yet is left out, since the Scan row already says so when there is no scan.
    const auto facts = scene_inspector_rows(
        summary({}), frame_with(pose_in("map", 1, 2, 3.141592653589793 / 2), scan,
                                {"no_scan_yet", "pose_interpolated", "clock_regressed"}));
    ASSERT_EQ(facts.rows.size(), 3u);
    EXPECT_EQ(facts.rows[1], (InspectorRow{"Robot", "map (1.00, 2.00) · 90°", false}));
    EXPECT_EQ(facts.rows[2], (InspectorRow{"Scan", "3 points · placed by header stamp · 1.50 s old", true}));
    EXPECT_EQ(facts.notes, (std::vector<Shown>{
                               "The latest scan is more than 1 s old at this time.",
                               "Scans are thinned in this long recording; the shown scan is the latest kept one.",
                               "The sensor is tilted more than 5°; points are projected to the ground plane.",
                               "pose_interpolated",
                               "clock_regressed",
                           }));
    EXPECT_EQ(facts.badge_label, "SCAN STALE");
    EXPECT_EQ(facts.badge_text, "The latest scan is old at this time");
    EXPECT_TRUE(facts.badge_warn);
}

TEST(SceneInspectorRows, RowTextsTable) {
    struct Case {
        std::optional<RobotPose> pose;
        std::optional<std::string> placement;  // none: no scan
        InspectorRow robot, scan;
    };
    // The robot row warns for each frame name but the exact "map", so "Map" warns too. The doubles
    // nearest to -0.005 and 12.345 lie slightly further from zero and round to -0.01 and 12.35; -1
    // rad is about -57.3°.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {"Robot", "no pose at this time", true}, {"Scan", "no scan yet", true}},
        {pose_in("odom", -0.005, 12.345, -1.0), "receive_time_approximation",
         {"Robot", "odom (-0.01, 12.35) · -57°", true},
         {"Scan", "0 points · placed by receive time (approximation) · 0.25 s old", false}},
        {pose_in("Map", 0, 0, 0), "sensor", {"Robot", "Map (0.00, 0.00) · 0°", true},
         {"Scan", "0 points · shown in the sensor frame · 0.25 s old", false}},
    };
    for (const Case& c : cases) {
        std::optional<ScanFrame> scan;
        if (c.placement) {
            scan.emplace();
            scan->placement = *c.placement;
            scan->age_s = 0.25;
        }
        const auto facts = scene_inspector_rows(summary({}), frame_with(c.pose, scan, {"no_scan_yet"}));
        ASSERT_EQ(facts.rows.size(), 3u);
        EXPECT_EQ(facts.rows[1], c.robot);
        EXPECT_EQ(facts.rows[2], c.scan);
        EXPECT_TRUE(facts.notes.empty());
    }
}

TEST(SceneInspectorRows, BadgeTakesTheFirstRuleThatApplies) {
    ScanFrame stale;
    stale.stale = true;
    struct Case {
        SceneSummary summary;
        std::optional<SceneFrame> frame;
        const char* label;
        const char* text;
        bool warn;
    };
    // The first case meets three rules at once, and the absent scan topic wins. It names
    // /workbench/scan, the first scan topic in the absent list, skipping /odom. Next comes a
    // missing map → odom edge, then a stale scan. In the fourth case the edge exists without a
    // first time, which is enough to pass the edge rule and reach the stale one.
    const Case cases[] = {
        {summary({}, std::nullopt, {"/odom", "/workbench/scan", "/scan"}), frame_with(std::nullopt, stale),
         "NO MESSAGES", "/workbench/scan has no messages in this recording", true},
        {summary({}, std::nullopt, {"/odom"}), frame_with(std::nullopt, stale), "NO MAP POSE",
         "map → odom was never published", true},
        {summary({}, SceneTf{}), std::nullopt, "NO MAP POSE", "map → odom was never published", true},
        {summary({}, map_odom_at(std::nullopt)), frame_with(std::nullopt, stale), "SCAN STALE",
         "The latest scan is old at this time", true},
        {summary({}), frame_with(std::nullopt, ScanFrame{}), "RECORDED", "The recorded signals are present", false},
        {summary({}), frame_with(std::nullopt), "RECORDED", "The recorded signals are present", false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto facts = scene_inspector_rows(cases[i].summary, cases[i].frame);
        EXPECT_EQ(facts.badge_label, cases[i].label) << "case " << i;
        EXPECT_EQ(facts.badge_text, cases[i].text) << "case " << i;
        EXPECT_EQ(facts.badge_warn, cases[i].warn) << "case " << i;
    }
}

TEST(SceneTextHelpers, ScanTopicsAndFrameReasons) {
    // Names must match in full, so /scan/raw is dropped. The given order is kept here, unlike in
    // the lanes, where /scan goes first.
    EXPECT_EQ(scan_topics({"/clock", "/workbench/scan", "/scan/raw", "/scan"}),
              (std::vector<std::string>{"/workbench/scan", "/scan"}));
    std::vector<Shown> notes = {"first"};
    // Reasons are added after the notes already there. The filter takes the exact word, so the one
    // with a trailing space stays.
    frame_reasons(frame_with(std::nullopt, std::nullopt, {"no_scan_yet", "a", "no_scan_yet ", "b"}), notes);
    EXPECT_EQ(notes, (std::vector<Shown>{"first", "a", "no_scan_yet ", "b"}));
}

}  // namespace
}  // namespace lw
