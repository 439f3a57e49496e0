// The names of the service's checks: a job's "operation", a result's "check" and a simulation
// approval's "action" are one of these.
#pragma once

namespace lw::check_names {

inline constexpr const char* slice_preflight = "slice_preflight";
inline constexpr const char* focused_check = "focused_check";
inline constexpr const char* simulation_prepare = "simulation_prepare";
inline constexpr const char* canonical_gate = "canonical_gate";
inline constexpr const char* paired_simulation = "paired_simulation";

}  // namespace lw::check_names
