#pragma once
// Small texts that several text builders share.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/app_state.hpp"
#include "model/json_util.hpp"

namespace qv {

// One topic's rate object: "{:.1} Hz", "{count} in {window} s", "limited", the status, or "unknown".
std::string rate_summary(const json& rate, double window_s);
// The owned launch's readiness ("runtime"."launch"; null when absent).
std::string readiness_summary(const json& launch);
// "sim", "wall", "?" or "stale" for a node name (without "node:"), or nullopt.
std::optional<std::string> param_clock_state(const TerminalApp& app, std::string_view node);
// The capture's own observer node: "problems"."observer"."node" on the current side, else
// the single "/tarvane_<digits>" element of the viewed capture's "graph"."nodes".
std::optional<std::string> observer_node_name(const TerminalApp& app);
std::size_t count_nodes_excluding_observer(const TerminalApp& app);
std::string graph_observed_text(const TerminalApp& app);
std::string connection_pager_text(const TerminalApp& app);
std::string structural_changes_text(const TerminalSession& session);

}  // namespace qv
