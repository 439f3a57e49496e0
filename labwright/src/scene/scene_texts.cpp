/*
 * Turns scene summaries and the frame at the cursor into labels, rows, notes and a badge, all as
 * plain values with no state kept between calls. The lanes of one side come first; the comparison
 * of two sides builds both lists and pairs them by the label text before the first dot, so the
 * wording of a label is also its key. The A/B table and the inspector go back to the summaries
 * instead and add the optional frame. Names that come from the recording pass through a display
 * function before they are shown, while lookups and comparisons use the raw text.
 */
#include "scene/scene_texts.hpp"

#include <algorithm>
#include <array>

#include "protocol/display_text.hpp"

namespace lw {

namespace {

// Topic names the program looks for: compared with the service's names, and shown as its words.
constexpr Words scan_topic = "/scan";
constexpr Words workbench_scan_topic = "/workbench/scan";
constexpr Words clock_topic = "/clock";
// The order here is the order of the lanes and of the inspector's topic rows. The clock topic is
// left out, so it appears only in the A/B table.
constexpr std::array<Words, 2> lane_scan_topics = {scan_topic, workbench_scan_topic};
constexpr double degrees_per_radian = 57.29577951308232;

// Returns the first match as a pointer into the summary, so it must not outlive it. A topic listed
// with a count of 0 is still found; null means not listed at all.
const SceneTopic* find_topic(const SceneSummary& summary, std::string_view name) {
    for (const SceneTopic& t : summary.topics) {
        if (t.topic == name) return &t;
    }
    return nullptr;
}

// Asked only after find_topic has found nothing. A topic in neither list gets no lane and no
// inspector row, which keeps "recorded as silent" apart from "not mentioned".
bool lists_absent(const SceneSummary& summary, std::string_view name) {
    return std::find(summary.absent_topics.begin(), summary.absent_topics.end(), name) != summary.absent_topics.end();
}

bool is_scan_topic(std::string_view name) { return name == scan_topic.view() || name == workbench_scan_topic.view(); }

// When map → odom was first published, if it was.
std::optional<double> map_odom_first(const SceneSummary& summary) {
    if (!summary.tf || !summary.tf->map_odom) return std::nullopt;
    return summary.tf->map_odom->first_s;
}

bool has_map_odom_edge(const SceneSummary& summary) { return summary.tf && summary.tf->map_odom; }

Shown fixed(double value, int decimals) { return shown_fixed(value, decimals); }

Shown msgs_text(std::uint64_t count) { return shown_uint(count) + " msgs"; }

Words placement_text(const std::string& placement) {
    if (placement == "header_stamp") return "placed by header stamp";
    if (placement == "receive_time_approximation") return "placed by receive time (approximation)";
    // Any other placement value ends here too, not just one known name.
    return "shown in the sensor frame";
}

// The raw text used to decide whether two sides differ. A missing frame and a frame without a pose
// read the same, so two sides that both lack a pose do not count as different.
std::string robot_frame_text(const std::optional<SceneFrame>& frame) {
    if (!frame || !frame->robot_pose) return "no pose";
    return frame->robot_pose->frame;
}

// A Robot frame cell: the frame name is all the cell holds.
Shown robot_frame_cell(const std::optional<SceneFrame>& frame) {
    if (!frame || !frame->robot_pose) return "no pose";
    return display_text(frame->robot_pose->frame);
}

// Works on a copy because the caller still needs the unprefixed label: "A /scan" and "B /scan"
// would no longer match as heads.
void append_side_lanes(std::vector<SceneLane>& out, const SceneLane& lane, const Shown& prefix, std::uint8_t side) {
    SceneLane copy = lane;
    copy.label = prefix + lane.label;
    copy.side = side;
    out.push_back(std::move(copy));
}

}  // namespace

std::optional<std::size_t> partner_arm(const std::vector<SceneArm>& arms, std::size_t n) {
    if (n >= arms.size()) return std::nullopt;
    const SceneArm& shown = arms[n];
    // A healthy arm looks for the failing baseline; an arm of any other role looks for a healthy
    // one. The arm at n can therefore never match itself in the loop.
    const ArmRole partner_role =
        shown.control.value() == ArmRole::HealthyKnownGood ? ArmRole::FrozenFailingBaseline : ArmRole::HealthyKnownGood;
    // Remembers the first arm of the opposite role while the loop goes on looking for an equal
    // seed. For a healthy arm of seed 7 and failing arms of seeds 3 and 7, the second failing arm
    // wins; without it, the one with seed 3 is taken.
    std::optional<std::size_t> same_role;
    for (std::size_t i = 0; i < arms.size(); ++i) {
        if (arms[i].control.value() != partner_role) continue;
        if (arms[i].seed == shown.seed) return i;
        if (!same_role) same_role = i;
    }
    if (same_role) return same_role;
    // No arm has the opposite role, so take the first arm that is not n. With a single arm, other
    // is 1, which is out of range, and the result is none.
    const std::size_t other = n == 0 ? 1 : 0;
    if (other < arms.size()) return other;
    return std::nullopt;
}

std::string_view head_before_dot(std::string_view text) {
    // "/scan · 12 msgs" gives "/scan". The result is a view into the argument, so the characters
    // must stay alive while it is used.
    const auto at = text.find(" · ");
    return at == std::string_view::npos ? text : text.substr(0, at);
}

std::vector<SceneLane> arm_scene_facts(const SceneSummary& summary) {
    std::vector<SceneLane> lanes;
    for (const Words name : lane_scan_topics) {
        if (const SceneTopic* topic = find_topic(summary, name.view())) {
            SceneLane lane;
            lane.label = Shown(name) + " · " + msgs_text(topic->count);
            // A topic without bins still gets Bins, only empty ones, so the timeline draws neither
            // bars nor the dashed line of an Empty lane.
            lane.marks = SceneLane::Bins{topic->bins.value_or(std::vector<std::uint64_t>{})};
            lane.bin_s = summary.bin_s.value_or(1.0);
            lane.warn = topic->count == 0;
            lanes.push_back(std::move(lane));
        } else if (lists_absent(summary, name.view())) {
            // The marks stay Empty here, which the timeline paints as a dashed line.
            SceneLane lane;
            lane.label = Shown(name) + " · no messages in this recording";
            lane.bin_s = summary.bin_s.value_or(1.0);
            lane.warn = true;
            lanes.push_back(std::move(lane));
        }
    }
    // This lane is added in both cases, so the list is never empty. Both labels share the head "TF
    // map → odom", which lets a published side pair with one that never published.
    SceneLane tf;
    tf.bin_s = summary.bin_s.value_or(1.0);
    if (const auto first = map_odom_first(summary)) {
        tf.label = "TF map → odom · from T+" + fixed(*first, 2) + " s";
        tf.marks = SceneLane::FirstSeen{*first};
    } else {
        tf.label = "TF map → odom · never published";
        tf.warn = true;
    }
    lanes.push_back(std::move(tf));
    return lanes;
}

std::vector<SceneLane> compare_rows(const SceneSummary& a, const SceneSummary& b) {
    const std::vector<SceneLane> lanes_a = arm_scene_facts(a);
    const std::vector<SceneLane> lanes_b = arm_scene_facts(b);
    std::vector<SceneLane> out;
    // Heads within one side are distinct, so each lane lands in the result exactly once and the
    // sum of both sizes is enough.
    out.reserve(lanes_a.size() + lanes_b.size());
    for (const SceneLane& lane : lanes_a) {
        append_side_lanes(out, lane, "A ", 1);
        // Compares heads, not whole labels, since the rest varies: "/scan · 120 msgs" pairs with
        // "/scan · no messages in this recording".
        const auto head = head_before_dot(lane.label.str());
        const auto match = std::find_if(lanes_b.begin(), lanes_b.end(),
                                        [&](const SceneLane& l) { return head_before_dot(l.label.str()) == head; });
        if (match != lanes_b.end()) append_side_lanes(out, *match, "B ", 2);
    }
    // Second pass for the lanes of B that the first one could not reach, as it walks only A's
    // lanes.
    for (const SceneLane& lane : lanes_b) {
        const auto head = head_before_dot(lane.label.str());
        const bool paired = std::any_of(lanes_a.begin(), lanes_a.end(),
                                        [&](const SceneLane& l) { return head_before_dot(l.label.str()) == head; });
        if (!paired) append_side_lanes(out, lane, "B ", 2);
    }
    return out;
}

SceneComparison topic_compare_rows(const SceneSummary& a, const SceneSummary& b,
                                   const std::optional<SceneFrame>& frame_a,
                                   const std::optional<SceneFrame>& frame_b) {
    SceneComparison out;
    for (const Words name : {scan_topic, workbench_scan_topic, clock_topic}) {
        const SceneTopic* ta = find_topic(a, name.view());
        const SceneTopic* tb = find_topic(b, name.view());
        // A topic that neither side lists gets no row at all.
        if (!ta && !tb) continue;
        const bool a_has = ta && ta->count > 0;
        const bool b_has = tb && tb->count > 0;
        CompareRow row;
        row.label = name;
        row.a_text = ta ? msgs_text(ta->count) : Shown("none");
        row.b_text = tb ? msgs_text(tb->count) : Shown("none");
        // Listed on one side only always differs, even with a count of 0. Listed on both, only
        // having messages or not matters: 5 against 900 is no difference, 0 against 5 is.
        row.differs = (!ta || !tb) ? true : a_has != b_has;
        out.rows.push_back(std::move(row));
        if (a_has && b_has) {
            out.notes.push_back("Both arms have " + Shown(name) + " messages.");
        } else if (a_has) {
            out.notes.push_back("Only A has " + Shown(name) + " messages.");
        } else if (b_has) {
            out.notes.push_back("Only B has " + Shown(name) + " messages.");
        }
    }

    const auto first_a = map_odom_first(a);
    const auto first_b = map_odom_first(b);
    // Only whether the transform was published counts as a difference; starts at 0.50 s and 9.00 s
    // leave the row unmarked, though both times are shown.
    out.rows.push_back(CompareRow{"map → odom", first_a ? "from " + fixed(*first_a, 2) + " s" : Shown("never"),
                                  first_b ? "from " + fixed(*first_b, 2) + " s" : Shown("never"),
                                  first_a.has_value() != first_b.has_value()});
    if (first_a && !first_b) {
        out.notes.push_back("Only A publishes map → odom, so only A places the robot on the map.");
    } else if (first_b && !first_a) {
        out.notes.push_back("Only B publishes map → odom, so only B places the robot on the map.");
    }

    // Decided on the raw frame names, while the cells hold their display form.
    const bool robot_differs = robot_frame_text(frame_a) != robot_frame_text(frame_b);
    out.rows.push_back(CompareRow{"Robot frame", robot_frame_cell(frame_a), robot_frame_cell(frame_b), robot_differs});

    // Has to be the stable variant, so that scan, clock, transform and robot rows keep their order
    // within each group. The notes stay in the order they were added.
    std::stable_partition(out.rows.begin(), out.rows.end(), [](const CompareRow& r) { return r.differs; });
    return out;
}

std::vector<std::string> scan_topics(const std::vector<std::string>& topics) {
    std::vector<std::string> out;
    for (const std::string& t : topics) {
        // Input order and duplicates are kept; the inspector relies on the order when it names the
        // first entry in its badge.
        if (is_scan_topic(t)) out.push_back(t);
    }
    return out;
}

void frame_reasons(const SceneFrame& frame, std::vector<Shown>& notes) {
    for (const std::string& reason : frame.reasons) {
        // Skipped because the inspector already says it in its Scan row.
        if (reason != "no_scan_yet") notes.push_back(display_text(reason));
    }
}

SceneInspection scene_inspector_rows(const SceneSummary& summary, const std::optional<SceneFrame>& frame) {
    SceneInspection out;
    for (const Words name : lane_scan_topics) {
        if (const SceneTopic* topic = find_topic(summary, name.view())) {
            out.rows.push_back(InspectorRow{name, shown_uint(topic->count) + " messages", topic->count == 0});
        } else if (lists_absent(summary, name.view())) {
            out.rows.push_back(InspectorRow{name, "no messages", true});
        }
    }

    const auto first = map_odom_first(summary);
    out.rows.push_back(InspectorRow{"map → odom", first ? "from T+" + fixed(*first, 2) + " s" : Shown("never published"),
                                    !has_map_odom_edge(summary)});

    // Without a frame there is no Robot or Scan row. With a frame, a missing pose or scan gets a
    // warning row instead of silence.
    if (frame) {
        if (const auto& pose = frame->robot_pose) {
            // Yaw is in radians and shown in whole degrees, so 1.5708 reads "90°". A pose that is
            // not on the map is still printed, but marked as a warning.
            out.rows.push_back(InspectorRow{"Robot",
                                            display_value(pose->frame) + " (" + fixed(pose->x, 2) + ", " + fixed(pose->y, 2) +
                                                ") · " + fixed(pose->yaw * degrees_per_radian, 0) + "°",
                                            !pose->on_map()});
        } else {
            out.rows.push_back(InspectorRow{"Robot", "no pose at this time", true});
        }
        if (const auto& scan = frame->scan) {
            out.rows.push_back(InspectorRow{"Scan",
                                            shown_uint(scan->points.size()) + " points · " +
                                                placement_text(scan->placement) + " · " +
                                                fixed(scan->age_s, 2) + " s old",
                                            scan->stale});
            if (scan->stale) out.notes.push_back("The latest scan is more than 1 s old at this time.");
            if (scan->downsampled) {
                out.notes.push_back("Scans are thinned in this long recording; the shown scan is the latest kept one.");
            }
            if (scan->projection_warning) {
                out.notes.push_back("The sensor is tilted more than 5°; points are projected to the ground plane.");
            }
        } else {
            out.rows.push_back(InspectorRow{"Scan", "no scan yet", true});
        }
        frame_reasons(*frame, out.notes);
    }

    // The first matching case sets the badge: an absent scan topic, then a missing map → odom,
    // then a stale scan. A recording with both an absent topic and no transform shows only "NO
    // MESSAGES", so the order of these branches is the order of importance.
    const std::vector<std::string> absent_scans = scan_topics(summary.absent_topics);
    if (!absent_scans.empty()) {
        out.badge_label = "NO MESSAGES";
        out.badge_text = display_value(absent_scans.front()) + " has no messages in this recording";
        out.badge_warn = true;
    } else if (!has_map_odom_edge(summary)) {
        out.badge_label = "NO MAP POSE";
        out.badge_text = "map → odom was never published";
        out.badge_warn = true;
    } else if (!frame || !frame->scan || !frame->scan->stale) {
        out.badge_label = "RECORDED";
        out.badge_text = "The recorded signals are present";
    } else {
        out.badge_label = "SCAN STALE";
        out.badge_text = "The latest scan is old at this time";
        out.badge_warn = true;
    }
    return out;
}

}  // namespace lw
