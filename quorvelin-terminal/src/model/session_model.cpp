/*
 * Turns one loaded session document into lookup tables for one capture side and exchanges those
 * tables when the viewer changes sides. A document is first moved into a model and then indexed,
 * because the entity span and the edge lists point into it instead of copying. A side switch goes
 * through KeptSide, a mutex-guarded slot where the loader and the key may both leave a finished
 * side. When a model lets its document go, the document moves to the anchor, which keeps shared
 * values alive for their remaining holders.
 */
#include "model/session_model.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

#include "model/tf_tree.hpp"
#include "model/value_text.hpp"
#include "term/enum_rows.hpp"

namespace qv {

namespace {

// The address space the process holds, from /proc/self/statm (0 when unknown).
std::size_t address_space_in_use() {
    // The first number in statm is the total virtual size in pages, hence the multiplication: 1000
    // pages of 4096 bytes give 4,096,000 bytes.
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(f, "%lu", &pages);
    std::fclose(f);
    return read == 1 ? pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

std::vector<EntityKind> kinds_of(std::span<const json> entities) {
    std::vector<EntityKind> kinds;
    kinds.reserve(entities.size());
    for (const json& e : entities) kinds.push_back(entity_kind_of(e));
    return kinds;
}

// Borrows the array's storage without copying, so the span holds only while that array is neither
// changed nor freed. A value that is not an array gives an empty span, which the index builders
// accept.
std::span<const json> entity_view(const json& array) {
    if (!array.is_array()) return {};
    const auto& elements = array.get_ref<const json::array_t&>();
    return std::span<const json>(elements.data(), elements.size());
}

const json& side_entities(const json& doc, CaptureSide side) {
    return json_at(doc, side == CaptureSide::Baseline ? "baseline_entities" : "entities");
}

const json& side_capture(const json& doc, CaptureSide side) {
    return json_at(doc, side == CaptureSide::Baseline ? "baseline" : "current");
}

EntityIndex index_entities(std::span<const json> entities) {
    EntityIndex index;
    index.reserve(entities.size());
    // Assigning instead of inserting makes a repeated id point at its last position: the ids a, b,
    // a leave a at 2 and b at 1.
    for (std::size_t i = 0; i < entities.size(); ++i) index.insert_or_assign(id_text(json_member(entities[i], "id")), i);
    return index;
}

EdgesByEndpoint index_edges(const json* edges) {
    EdgesByEndpoint by_endpoint;
    if (!edges || !edges->is_array()) return by_endpoint;
    std::string key;
    // The loop must bind by reference, since push_back stores the edge's address; a copy would
    // leave a dangling pointer. An edge is filed under both its ends, so an edge from node /a to
    // topic /t is found from either one.
    for (const auto& edge : *edges) {
        key = row_kind_prefix(RowKind::Node);
        key += id_text(json_member(edge, "node"));
        by_endpoint[key].push_back(edge);
        key = row_kind_prefix(RowKind::Topic);
        key += id_text(json_member(edge, "topic"));
        by_endpoint[key].push_back(edge);
    }
    return by_endpoint;
}

}  // namespace

// Exchanges what depends on the side, facts included. Product mode, playback state, export
// outcome, document texts and palette belong to the whole document and stay put.
void swap_side_indexes(SessionModel& m, SideIndexes& side) noexcept {
    std::swap(m.entities, side.entities);
    m.entity_kinds.swap(side.entity_kinds);
    m.entity_index.swap(side.entity_index);
    m.edges_by_endpoint.swap(side.edges_by_endpoint);
    m.tf_tree.swap(side.tf_tree);
    m.facts.swap(side.facts);
    std::swap(m.side, side.side);
}

namespace {

// Everything is built before the model changes: running out of memory midway (the key b
// on a large capture) leaves the model whole, on the side it was.
void index_side(SessionModel& m, CaptureSide side) {
    const json& doc = m.session;
    SideIndexes made = make_side_indexes(side_entities(doc, side), side_capture(doc, side), side);
    m.product_mode = product_mode_of(doc);
    m.playback_state = playback_state_of(doc);
    m.export_outcome = export_outcome_of(doc);
    // The new side has no facts yet, so this swap also takes stale facts out of the model; they go
    // with the old indexes when `made` is destroyed.
    swap_side_indexes(m, made);
}

// Hands the document to the anchor, so that rows sharing its values keep them.
void retire(SessionModel& m) {
    // Without an anchor, as in a default-constructed or moved-from model, the document stays in
    // `session` and the caller has to deal with it.
    if (m.anchor) m.anchor->retired = std::move(m.session);
}

// The backend's words, read once where they enter so that the model compares values: a row's
// `name` is the text (byte for byte) that stands for its value.
template <typename E>
struct WordRow {
    E value;
    std::string_view name;
};

// "runtime"."export_feedback"."status".
enum class ExportFeedback : std::uint8_t { Success, Failed };
constexpr std::array kExportFeedbackWords = {WordRow<ExportFeedback>{ExportFeedback::Success, "success"},
                                             WordRow<ExportFeedback>{ExportFeedback::Failed, "failed"}};
// "runtime"."status" as far as it names an export: exactly "Export failed", or "Exported " and
// the path written after it.
enum class ExportStatus : std::uint8_t { Failed, Exported };
constexpr std::array kExportStatusTexts = {WordRow<ExportStatus>{ExportStatus::Failed, "Export failed"},
                                           WordRow<ExportStatus>{ExportStatus::Exported, "Exported "}};
static_assert(term::rows_in_enum_order<ExportFeedback>(kExportFeedbackWords));
static_assert(term::rows_in_enum_order<ExportStatus>(kExportStatusTexts));

// The value an object's "status" text names; none for any other text, or none.
template <typename E, std::size_t N>
std::optional<E> status_of(const json& object, const std::array<WordRow<E>, N>& words) {
    const std::string* text = json_string_member(object, "status");
    return text ? term::value_named<E>(words, *text) : std::nullopt;
}

std::optional<ExportStatus> export_status_of(const json& runtime) {
    const std::string* text = json_string_member(runtime, "status");
    // The path differs from export to export, so this case is matched by prefix, before the
    // whole-text comparison. "Exported /tmp/a" matches; "Exported" without the trailing space does
    // not.
    if (text && text->starts_with(term::row_of(kExportStatusTexts, ExportStatus::Exported).name)) return ExportStatus::Exported;
    return status_of(runtime, kExportStatusTexts);
}

}  // namespace

bool fits_in_address_space(std::size_t peak) {
    struct rlimit limit {};
    // Compares with the soft limit. If the limit cannot be read the answer is yes, so a failed
    // query does not hold work back.
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const std::size_t used = address_space_in_use();
    // What the keys and the next load may want beside it: a quarter of what is held, 64 MiB at least.
    const std::size_t room_for_keys = std::max<std::size_t>(std::size_t{64} << 20, used / 4);
    return used + peak + room_for_keys <= limit.rlim_cur;
}

SideIndexes make_side_indexes(const json& entities, const json& capture, CaptureSide side) {
    SideIndexes out;
    out.side = side;
    // The view comes first because the index and the kinds are both built from it. Positions in
    // the three must agree, as lookups use one number for all of them.
    out.entities = entity_view(entities);
    out.entity_index = index_entities(out.entities);
    out.entity_kinds = kinds_of(out.entities);
    out.edges_by_endpoint = index_edges(json_path(capture, {"graph", "edges"}));
    out.tf_tree = build_tf_tree(json_at(capture, "tf"));
    return out;
}

std::optional<SideIndexes> KeptSide::take(CaptureSide side) {
    std::lock_guard lock(mutex_);
    // Settled even when nothing is handed out: the key is then about to build the side itself, and
    // a later offer from the loader must be refused.
    settled_ = true;
    // A kept side that is not the one asked for stays in place.
    if (!kept_ || kept_->side != side) return std::nullopt;
    std::optional<SideIndexes> out = std::move(kept_);
    // Moving from an optional leaves it engaged around an emptied value. Without this reset the
    // next take could hand out empty indexes as if they were finished.
    kept_.reset();
    return out;
}

void KeptSide::keep(SideIndexes side) {
    // Declared ahead of the lock because locals are destroyed in reverse order: the mutex is
    // released first, and freeing large tables does not make the other thread wait.
    std::optional<SideIndexes> replaced;  // freed outside the lock
    std::lock_guard lock(mutex_);
    settled_ = true;
    replaced = std::move(kept_);
    kept_ = std::move(side);
}

bool KeptSide::offer(SideIndexes& side) {
    std::lock_guard lock(mutex_);
    // The check and the store share one lock, so a key that arrived first wins. On refusal nothing
    // has been moved out of `side`.
    if (settled_) return false;
    settled_ = true;
    kept_ = std::move(side);
    return true;
}

bool KeptSide::wanted() const {
    // The answer can be out of date once the lock is released, so it just saves needless work;
    // offer checks again before storing.
    std::lock_guard lock(mutex_);
    return !settled_;
}

void KeptSide::give_up() {
    std::lock_guard lock(mutex_);
    settled_ = true;
}

EntityKind entity_kind_of(const json& entity) {
    const std::string* kind = json_string_member(entity, "kind");
    if (!kind) return EntityKind::Other;
    if (*kind == entity_kind_word(EntityKind::Topic)) return EntityKind::Topic;
    if (*kind == entity_kind_word(EntityKind::Node)) return EntityKind::Node;
    return EntityKind::Other;
}

ProductMode product_mode_of(const json& session) {
    const std::string* mode = json_string_member(session, "product_mode");
    return mode && *mode == "ai-assisted" ? ProductMode::AiAssisted : ProductMode::Standard;
}

PlaybackState playback_state_of(const json& session) {
    const std::string* state = json_string(json_path(session, {"runtime", "playback", "state"}));
    if (state && *state == "playing") return PlaybackState::Playing;
    if (state && *state == "paused") return PlaybackState::Paused;
    return PlaybackState::Other;
}

ExportOutcome export_outcome_of(const json& session) {
    const json& runtime = json_at(session, "runtime");
    const std::optional<ExportFeedback> feedback = status_of(json_at(runtime, "export_feedback"), kExportFeedbackWords);
    const std::optional<ExportStatus> status = export_status_of(runtime);
    // Both texts must be recognised. Feedback "failed" beside "Exported /x" gives Failed,
    // "success" beside "Exported /x" gives Succeeded, and "success" beside "Export failed" gives
    // None.
    if (!feedback || !status) return ExportOutcome::None;
    // A failure is told either way; a success only beside the path it wrote.
    if (*feedback == ExportFeedback::Failed) return ExportOutcome::Failed;
    return *status == ExportStatus::Exported ? ExportOutcome::Succeeded : ExportOutcome::None;
}

SessionModel::SessionModel(const SessionModel& other)
    : session(other.session), anchor(std::make_shared<DocumentAnchor>()), kept_side(std::make_shared<KeptSide>()) {
    // The other model's span and edge pointers refer to its own document, so the indexes are
    // rebuilt over the copy. Facts, document texts and palette start empty, and the copy has its
    // own anchor because an anchor holds a single retired document.
    index_side(*this, other.side);
}

SessionModel::~SessionModel() {
    retire(*this);
    // With an anchor the document has already moved there and little is left here; without one
    // this call frees it.
    release_json(session);
}

SessionModel& SessionModel::operator=(SessionModel&& other) noexcept {
    // Retiring the document on self-assignment would hand away the very document being kept.
    if (this == &other) return *this;
    // Must run before `session` and `anchor` are overwritten: handles given out earlier hold the
    // old anchor, and the old document has to reach that one.
    retire(*this);
    // Copying the span is enough, since moving the document below leaves its array elements at
    // their addresses.
    entities = other.entities;
    entity_kinds = std::move(other.entity_kinds);
    product_mode = other.product_mode;
    playback_state = other.playback_state;
    export_outcome = other.export_outcome;
    tf_tree = std::move(other.tf_tree);
    session = std::move(other.session);
    entity_index = std::move(other.entity_index);
    edges_by_endpoint = std::move(other.edges_by_endpoint);
    side = other.side;
    facts = std::move(other.facts);
    document_texts = std::move(other.document_texts);
    palette = std::move(other.palette);
    anchor = std::move(other.anchor);
    kept_side = std::move(other.kept_side);
    // A span is not emptied by being copied, so the source would otherwise still view a document
    // it no longer owns.
    other.entities = {};
    return *this;
}

std::shared_ptr<const json> SessionModel::share(const json& inside) const {
    if (!anchor) return std::make_shared<const json>(inside);
    // The handle counts references on the anchor but points at `inside`, so nothing is copied.
    // `inside` must lie within this model's document; without an anchor the value is copied
    // instead.
    return std::shared_ptr<const json>(anchor, &inside);
}

SessionModel& SessionModel::operator=(const SessionModel& other) {
    if (this != &other) {
        // The copy is completed before the target is touched, and the move cannot throw, so
        // running out of memory leaves the target as it was.
        SessionModel copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SessionModel build_entity_model(TerminalSession session, CaptureSide side) {
    SessionModel m;
    m.session = std::move(session);
    m.anchor = std::make_shared<DocumentAnchor>();
    m.kept_side = std::make_shared<KeptSide>();
    // Runs after the document is in its final owner, because the indexes take addresses inside it.
    index_side(m, side);
    return m;
}

bool has_baseline_capture(const SessionModel& model) {
    const json* baseline = json_member(model.session, "baseline");
    return baseline && baseline->is_object();
}

void build_baseline_model(SessionModel& model, bool baseline) {
    const CaptureSide side = baseline ? CaptureSide::Baseline : CaptureSide::Current;
    if (model.side == side) return;
    if (!model.kept_side) model.kept_side = std::make_shared<KeptSide>();
    // The document stays: its other side's indexes are the kept ones, or made from it now.
    std::optional<SideIndexes> next = model.kept_side->take(side);
    // Read before the next line fills `next`, or a side built just now would pass for a kept one.
    const bool made_before = next.has_value();
    if (!next) next = make_side_indexes(side_entities(model.session, side), side_capture(model.session, side), side);
    swap_side_indexes(model, *next);
    // A side built on the key is kept only with room for it: where memory is short, what it frees
    // is what the rows of the new side need.
    if (made_before || fits_in_address_space(0)) model.kept_side->keep(std::move(*next));
}

Result<SessionModel> load_session_model(const std::string& path, CaptureSide side, const LoadStop* stop) {
    Result<TerminalSession> loaded = load_session(path, stop);
    if (!loaded) return loaded.error();
    // Last look at `stop`: the build below runs to its end once begun.
    if (load_stopped(stop)) return load_stopped_error();
    try {
        return build_entity_model(std::move(loaded).value(), side);
    } catch (...) {
        // Everything built went back with the model under construction.
        return load_exception_error(std::current_exception());
    }
}

const json* find_entity(const SessionModel& model, std::string_view id) {
    // The transparent hash and comparison let the text be looked up without building a string.
    auto it = model.entity_index.find(id);
    if (it == model.entity_index.end()) return nullptr;
    return &model.entities[it->second];
}

namespace {

template <class Edges>
std::vector<NavRow> edge_rows(const Edges& edges, std::string_view id) {
    std::vector<NavRow> rows;
    rows.reserve(edges.size());
    // Decides which end a row leads to; the label does not depend on it. A "pub" edge of /lidar
    // and /scan reads from /lidar to /scan in both lists, but leads to the node from the topic and
    // to the topic from the node.
    const bool topic = is_row_kind(id, RowKind::Topic);
    for (const auto& edge : edges) {
        const json* node_value = json_member(edge, "node");
        const json* topic_value = json_member(edge, "topic");
        const std::string node = value_text(node_value);
        const std::string topic_name = value_text(topic_value);
        const std::string* direction = json_string_member(edge, "direction");
        const bool pub = direction && *direction == "pub";
        rows.emplace_back(topic ? row_id(RowKind::Node, id_text(node_value)) : row_id(RowKind::Topic, id_text(topic_value)),
                          pub ? node + "  \xE2\x94\x80\xE2\x94\x80\xE2\x96\xB6  " + topic_name
                              : topic_name + "  \xE2\x94\x80\xE2\x94\x80\xE2\x96\xB6  " + node,
                          edge);
    }
    return rows;
}

}  // namespace

std::vector<NavRow> collect_edge_rows(const std::vector<json>& edges, std::string_view id) {
    return edge_rows(edges, id);
}

std::vector<NavRow> collect_edge_rows(const EdgeList& edges, std::string_view id) {
    return edge_rows(edges, id);
}

std::vector<NavRow> entity_edges(const SessionModel& model, std::string_view id) {
    auto it = model.edges_by_endpoint.find(id);
    if (it == model.edges_by_endpoint.end()) return {};
    return collect_edge_rows(it->second, id);
}

std::optional<std::size_t> position_of_id(const json& array, const json& id) {
    if (!array.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < array.size(); ++i) {
        const json* member = nullptr;
        if (array[i].is_object()) {
            auto it = array[i].find("id");
            if (it != array[i].end()) member = &*it;
        }
        // An element that is not an object also compares as null, so searching for null in
        // [{"id":1}, 5] gives 1.
        if (json_equal(member ? *member : json_null(), id)) return i;
    }
    return std::nullopt;
}

const json& viewed_capture(const SessionModel& model) {
    return json_at(model.session, model.baseline() ? "baseline" : "current");
}

}  // namespace qv
