// The texts and small facts that the apply step, the launchers and the views make of service
// words and job results. Pure; they never fail. A member "read as text" is present only when
// the result is an object holding that member as a JSON string.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/workbench.hpp"
#include "protocol/json_reader.hpp"
#include "records/job_phase.hpp"

namespace lw {

using Json = nlohmann::ordered_json;

// "Unreported" for an empty code; otherwise every "_" becomes a space and the first
// character is upper-cased ("canonical_gate" gives "Canonical gate").
std::string humanize(std::string_view code);

// More than `max_chars` characters are cut to that many followed by "…"; line breaks stay for
// the display step.
std::string compact_text(std::string_view text, std::size_t max_chars);

// Whether a job in this phase is still going (or its fate is still open).
bool is_active_status(JobPhase phase);

struct ResultSummary {
    Shown title;
    Shown line;
    std::vector<Shown> gaps;  // never empty
    bool operator==(const ResultSummary&) const = default;
};

ResultSummary result_summary(const std::optional<Json>& result);

// The workflow lane of a result by its check; none for a check of no lane.
std::optional<DockLane> check_of(const Json& result);

// "{check} · {outcome}" with the worker's reason, if any, shortened to one line.
Shown job_outcome_label(const Json& result, std::string_view fallback);

// A member of an object result as text, else nothing.
std::optional<std::string> member_text(const Json& result, std::string_view name);

}  // namespace lw
