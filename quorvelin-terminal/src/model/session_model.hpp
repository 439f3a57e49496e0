#pragma once
// The loaded session with the indexes that make id and connection lookups cheap,
// for one capture side at a time.
#include <compare>
#include <cstdint>
#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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

// An entity's "kind", read once when the model is built: exactly "topic" or "node", or
// another value (a word of another case, none, or not a string), which no list shows.
enum class EntityKind : std::uint8_t { Topic, Node, Other };
EntityKind entity_kind_of(const json& entity);
// The kind words as the session writes them.
constexpr std::string_view entity_kind_word(EntityKind kind) {
    return kind == EntityKind::Topic ? "topic" : kind == EntityKind::Node ? "node" : "";
}

// The session's "product_mode": "ai-assisted" turns the assistant mode on; any other value,
// or none, is the standard mode.
enum class ProductMode : std::uint8_t { Standard, AiAssisted };
ProductMode product_mode_of(const json& session);

// The recording's "runtime"."playback"."state": exactly "playing" or "paused", or any other
// value (or none).
enum class PlaybackState : std::uint8_t { Playing, Paused, Other };
PlaybackState playback_state_of(const json& session);

// What the backend last said of an export: its "runtime"."export_feedback"."status" beside
// the "runtime"."status" text that names the export ("Exported …", or "Export failed" for a
// failure). None when the two do not tell of an export.
enum class ExportOutcome : std::uint8_t { None, Succeeded, Failed };
ExportOutcome export_outcome_of(const json& session);

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using EntityIndex = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;
// The graph edges that touch one endpoint, in session order: read-only views of the edge
// objects inside the model's document (a large capture has tens of thousands of edges,
// each filed twice). Iterates as `const json&`; converts to an owned list where one is needed.
class EdgeList {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = json;
        using difference_type = std::ptrdiff_t;
        using pointer = const json*;
        using reference = const json&;
        iterator() = default;
        explicit iterator(const json* const* p) : p_(p) {}
        reference operator*() const { return **p_; }
        pointer operator->() const { return *p_; }
        iterator& operator++() { ++p_; return *this; }
        iterator operator++(int) { iterator t = *this; ++p_; return t; }
        iterator& operator--() { --p_; return *this; }
        iterator& operator+=(difference_type n) { p_ += n; return *this; }
        iterator operator+(difference_type n) const { return iterator(p_ + n); }
        difference_type operator-(const iterator& o) const { return p_ - o.p_; }
        reference operator[](difference_type n) const { return *p_[n]; }
        auto operator<=>(const iterator&) const = default;
    private:
        const json* const* p_ = nullptr;
    };

    void push_back(const json& edge) { edges_.push_back(&edge); }
    std::size_t size() const { return edges_.size(); }
    bool empty() const { return edges_.empty(); }
    const json& operator[](std::size_t i) const { return *edges_[i]; }
    iterator begin() const { return iterator(edges_.data()); }
    iterator end() const { return iterator(edges_.data() + edges_.size()); }
    // Copies of the edges.
    std::vector<json> to_vector() const { return std::vector<json>(begin(), end()); }
    operator std::vector<json>() const { return to_vector(); }

private:
    std::vector<const json*> edges_;
};

using EdgesByEndpoint = std::unordered_map<std::string, EdgeList, TextHash, std::equal_to<>>;

// Values of the session computed once per document and side (problem list, row lists and
// their lower-case texts, markers): see texts/session_facts.hpp.
struct SessionFacts;
// The inspector's texts made from the whole document: see texts/session_facts.hpp.
struct DocumentTexts;
// The command palette's searches of both capture sides: see views/palette.hpp.
class PaletteSearches;

// Keeps a replaced document alive while rows still point into it, and frees it without
// allocating (release_json) on whichever thread lets go of it last.
struct DocumentAnchor {
    json retired;
    DocumentAnchor() = default;
    DocumentAnchor(const DocumentAnchor&) = delete;
    DocumentAnchor& operator=(const DocumentAnchor&) = delete;
    ~DocumentAnchor() { release_json(retired); }
};

// What one capture side's lookups and lists need, made from the document alone: the members of
// `SessionModel` that a side switch replaces.
struct SideIndexes {
    CaptureSide side = CaptureSide::Current;
    std::span<const json> entities;
    std::vector<EntityKind> entity_kinds;
    EntityIndex entity_index;
    EdgesByEndpoint edges_by_endpoint;
    std::vector<NavRow> tf_tree;
    std::shared_ptr<SessionFacts> facts;  // none yet: made on first use
};
// The side's indexes from its entity array ("entities" or "baseline_entities") and its capture
// object ("current" or "baseline"); either may be null or of another type. Reads nothing else, so
// another thread may make them while keys read the same document.
SideIndexes make_side_indexes(const json& entities, const json& capture, CaptureSide side);

// The side of a document that is not on screen, made ahead of the key b on the loader's thread or
// left there by b, so that b swaps it in and the side it leaves stays for the b after. It lives
// with the document: a reload makes a new one.
class KeptSide {
public:
    // The kept side when it is `side`, taken out.
    std::optional<SideIndexes> take(CaptureSide side);
    // Keeps `side`, replacing whatever was kept: the key's side left.
    void keep(SideIndexes side);
    // Keeps the side the loader made (moved from `side`), unless a key kept or took one first:
    // false then, and `side` is left to its maker to free.
    bool offer(SideIndexes& side);
    // Whether the loader has anything left to make: nothing was kept, offered or given up yet.
    bool wanted() const;
    // The loader gave the side up (no memory for it): b builds it on the key.
    void give_up();

private:
    mutable std::mutex mutex_;
    std::optional<SideIndexes> kept_;
    bool settled_ = false;  // kept, taken or given up once: the loader makes no more
};

struct SessionModel {
    // The viewed side's entity objects, in session order: a read-only view into `session`,
    // which nothing edits in place (a loaded session can hold 10,000s of entities).
    std::span<const json> entities;
    std::vector<EntityKind> entity_kinds;  // the kind of each of `entities`, at its position
    ProductMode product_mode = ProductMode::Standard;
    PlaybackState playback_state = PlaybackState::Other;
    ExportOutcome export_outcome = ExportOutcome::None;
    std::vector<NavRow> tf_tree;       // TF frame rows of the viewed side
    TerminalSession session;           // the document, owned here
    EntityIndex entity_index;          // id_text(entity."id") -> position in `entities`
    EdgesByEndpoint edges_by_endpoint; // "node:{}" / "topic:{}" -> edges touching it
    CaptureSide side = CaptureSide::Current;

    // Filled on first use by session_facts(); dropped whenever the indexes are rebuilt.
    mutable std::shared_ptr<SessionFacts> facts;
    // Filled on first use; kept across side switches, dropped with the document.
    mutable std::shared_ptr<DocumentTexts> document_texts;
    // Made by the loader for this document, kept across side switches (unlike `facts`), and
    // filled on the loader's thread while keys read it.
    std::shared_ptr<PaletteSearches> palette;
    // Owns the document's values once the model lets go of it (see `share`).
    std::shared_ptr<DocumentAnchor> anchor;
    // The other side's indexes, when made (see `KeptSide`).
    std::shared_ptr<KeptSide> kept_side;

    bool baseline() const { return side == CaptureSide::Baseline; }
    // A handle to a value inside `session` that stays valid after the model is replaced or
    // destroyed: moving a document keeps its inner values where they are, and the anchor
    // takes the document over when the model lets go of it.
    std::shared_ptr<const json> share(const json& inside) const;

    SessionModel() = default;
    ~SessionModel();
    SessionModel(SessionModel&&) noexcept = default;
    SessionModel& operator=(SessionModel&& other) noexcept;
    // A copy views its own document (the views are rebuilt over the copied document).
    SessionModel(const SessionModel& other);
    SessionModel& operator=(const SessionModel& other);
};

// Whether work whose making takes `peak` bytes at most fits in the address space left, with room
// for the keys beside it (always, without a limit).
bool fits_in_address_space(std::size_t peak);

// The model of the side given; takes ownership of the document. The loader's build.
SessionModel build_entity_model(TerminalSession session, CaptureSide side = CaptureSide::Current);
// Swaps the side's members with the model's: the model then views `side`'s side, and `side`
// holds the one it viewed. Allocates nothing.
void swap_side_indexes(SessionModel& model, SideIndexes& side) noexcept;
// Puts `model` on the side given, from its own document: the kept side swapped in when it is that
// side, else built here; the side left is kept for the next switch.
void build_baseline_model(SessionModel& model, bool baseline);

// load_session and the model of the side given in one step. Never throws: a failure while
// building (memory included) is a refused load too, and what was built is freed first.
// `stop` gives the load up as load_session says, between its steps too.
Result<SessionModel> load_session_model(const std::string& path, CaptureSide side = CaptureSide::Current,
                                        const LoadStop* stop = nullptr);


// The entity with this id (the last one when several share it), or nullptr.
const json* find_entity(const SessionModel& model, std::string_view id);
// The connection rows of one entity, in edge order.
std::vector<NavRow> entity_edges(const SessionModel& model, std::string_view id);
// Position of the first element whose "id" equals `id` strictly (absent counts as null).
std::optional<std::size_t> position_of_id(const json& array, const json& id);

// One row per edge naming the other end: "node:{node}" for a topic id, else "topic:{topic}";
// label "{node}  ──▶  {topic}" for "pub" edges, "{topic}  ──▶  {node}" otherwise.
std::vector<NavRow> collect_edge_rows(const std::vector<json>& edges, std::string_view id);
std::vector<NavRow> collect_edge_rows(const EdgeList& edges, std::string_view id);

// Whether the session supplies a baseline capture (its "baseline" is an object): b switches
// sides only then.
bool has_baseline_capture(const SessionModel& model);

// The session's "current" object, or "baseline" while the baseline is viewed
// (a null value when that member is absent).
const json& viewed_capture(const SessionModel& model);

}  // namespace qv
