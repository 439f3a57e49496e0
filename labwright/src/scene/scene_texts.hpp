// What the scene panels say about one or two sides: the partner arm of Compare mode, the
// timeline lanes, the A/B comparison with its notes, and the facts at the cursor with badge
// and notes. Pure functions, rebuilt on every render; they never fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/display_text.hpp"
#include "records/records.hpp"
#include "scene/scene_state.hpp"

namespace lw {

// One lane of the scene timeline.
struct SceneLane {
    struct Bins {  // message counts, one per bin of bin_s seconds from the recording's start
        std::vector<std::uint64_t> counts;
        bool operator==(const Bins&) const = default;
    };
    struct FirstSeen {
        double t_s = 0.0;
        bool operator==(const FirstSeen&) const = default;
    };
    struct Empty {
        bool operator==(const Empty&) const = default;
    };

    using Marks = std::variant<Bins, FirstSeen, Empty>;

    Shown label;
    Marks marks = Empty{};
    double bin_s = 1.0;
    bool warn = false;
    std::uint8_t side = 0;  // 0 a single side, 1 side A of a comparison, 2 side B
    bool operator==(const SceneLane&) const = default;
};

struct CompareRow {
    Shown label;
    Shown a_text;
    Shown b_text;
    bool differs = false;
    bool operator==(const CompareRow&) const = default;
};

struct SceneComparison {
    std::vector<CompareRow> rows;
    std::vector<Shown> notes;
};

struct InspectorRow {
    Shown label;
    Shown value;
    bool warn = false;
    bool operator==(const InspectorRow&) const = default;
};

struct SceneInspection {
    Shown badge_label;
    Shown badge_text;
    std::vector<InspectorRow> rows;
    std::vector<Shown> notes;
    bool badge_warn = false;
};

// The arm that side B shows next to arm `n` in Compare: the opposite role with the same seed,
// else the opposite role, else any other arm; none when `n` is out of range or alone.
std::optional<std::size_t> partner_arm(const std::vector<SceneArm>& arms, std::size_t n);

// The part of a label before its first " · " (the whole label when it has none).
std::string_view head_before_dot(std::string_view text);

// The lanes of one side: the scan topics, then the map → odom transform.
std::vector<SceneLane> arm_scene_facts(const SceneSummary& summary);

// The lanes of both sides, paired by topic: each lane of A followed by B's lane of the same
// topic, then B's lanes that A lacks.
std::vector<SceneLane> compare_rows(const SceneSummary& a, const SceneSummary& b);

// The A/B signal table, differing rows first, with its notes.
SceneComparison topic_compare_rows(const SceneSummary& a, const SceneSummary& b, const std::optional<SceneFrame>& frame_a,
                                   const std::optional<SceneFrame>& frame_b);

// The facts at the cursor for the scene inspector.
SceneInspection scene_inspector_rows(const SceneSummary& summary, const std::optional<SceneFrame>& frame);

// The names among `topics` that are scan topics ("/workbench/scan" or "/scan"), in order.
std::vector<std::string> scan_topics(const std::vector<std::string>& topics);

// Appends each reason of the frame to the notes, except "no_scan_yet".
void frame_reasons(const SceneFrame& frame, std::vector<Shown>& notes);

}  // namespace lw
