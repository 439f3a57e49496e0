// The live panel and its event list (Live mode): what is known about the followed job, and
// its reported events newest first. Pure functions of the job watch and the frame's instant.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/display_text.hpp"
#include "core/workbench.hpp"
#include "scene/clock.hpp"
#include "views/model/home/home_rows.hpp"

namespace lw::home {

struct LiveFact {
    Shown label;
    Shown value;
    bool operator==(const LiveFact&) const = default;
};

struct LiveEventRow {
    std::uint64_t sequence = 0;  // the row's key
    Shown time_text;             // "T+12.3", or "—"
    Shown text;                  // "{kind} · #{sequence}"
    Slot slot = Slot::Text;
    bool operator==(const LiveEventRow&) const = default;
};

struct LivePanelModel {
    Shown pill_text;
    PillTone pill_tone = PillTone::Success;
    Shown headline;
    std::vector<LiveFact> facts;      // Job, Ownership, Elapsed, Last report
    std::vector<LiveEventRow> events; // newest first
    bool operator==(const LivePanelModel&) const = default;
};

inline constexpr Words live_samples_title = "Live samples are not available for this job";
inline constexpr Words live_samples_note =
    "The simulation runner records inside its container and hands the recording over when the run ends. "
    "This screen shows only the states and events the service reports. When the run ends, its recording "
    "opens in Replay.";
inline constexpr Words live_events_empty = "No events reported yet";

LivePanelModel live_panel_model(const JobWatch& job, Instant now);

// The first 12 bytes of a job id, never split inside a character.
Shown live_job_value(const std::optional<std::string>& job_id);

}  // namespace lw::home
