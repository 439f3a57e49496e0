#pragma once
// The loaded session with the indexes that make id and connection lookups cheap,
// for one capture side at a time.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/json_util.hpp"
#include "model/nav_row.hpp"
#include "model/session.hpp"

namespace qv {

// Current or baseline capture; true for baseline, as request lines carry it.
enum class CaptureSide : bool { Current = false, Baseline = true };

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using EntityIndex = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;
using EdgesByEndpoint = std::unordered_map<std::string, std::vector<json>, TextHash, std::equal_to<>>;

struct SessionModel {
    std::vector<json> entities;        // the viewed side's entity objects, in session order
    std::vector<NavRow> tf_tree;       // TF frame rows of the viewed side
    TerminalSession session;           // the document, owned here
    EntityIndex entity_index;          // value_text(entity."id") -> position in `entities`
    EdgesByEndpoint edges_by_endpoint; // "node:{}" / "topic:{}" -> edges touching it
    CaptureSide side = CaptureSide::Current;

    bool baseline() const { return side == CaptureSide::Baseline; }
};

// The current-side model; takes ownership of the document.
SessionModel build_entity_model(TerminalSession session);
// Rebuilds `model` in place from its own document for the side given.
void build_baseline_model(SessionModel& model, bool baseline);

// The entity with this id (the last one when several share it), or nullptr.
const json* find_entity(const SessionModel& model, std::string_view id);
// The connection rows of one entity, in edge order.
std::vector<NavRow> entity_edges(const SessionModel& model, std::string_view id);
// Position of the first element whose "id" equals `id` strictly (absent counts as null).
std::optional<std::size_t> position_of_id(const json& array, const json& id);

// One row per edge naming the other end: "node:{node}" for a topic id, else "topic:{topic}";
// label "{node}  ──▶  {topic}" for "pub" edges, "{topic}  ──▶  {node}" otherwise.
std::vector<NavRow> collect_edge_rows(const std::vector<json>& edges, std::string_view id);

// The session's "current" object, or "baseline" while the baseline is viewed
// (a null value when that member is absent).
const json& viewed_capture(const SessionModel& model);

}  // namespace qv
