#pragma once
// The command palette's entries: the ten views, the actions and, for a query, the problems,
// nodes, topics and TF frames, matched and ordered the one way the palette shows and runs them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/app_state.hpp"
#include "model/json_util.hpp"
#include "texts/key_bindings.hpp"
#include "texts/palette_index.hpp"

namespace qv {

// What choosing an entry does: show a view, follow a typed id, or press a key.
struct PaletteKey {
    char32_t key = 0;
    friend bool operator==(const PaletteKey&, const PaletteKey&) = default;
};
using PaletteTarget = std::variant<ViewId, std::string, PaletteKey>;

struct PaletteEntry {
    std::string label;   // shown and matched
    std::string detail;  // the key or id shown at the right; may be empty
    PaletteTarget target;
    std::string_view kind;  // "view", "action", "problem", "topic", "node" or "frame"
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// A palette action presses its key in the main map; the row names what that key's binding
// does. The build fails when no main-map row binds the key to that action (and request) in
// any view; it does not fail when a view binds the key to something else as well, where the
// key pressed runs that view's own binding.
struct PaletteAction {
    std::string_view label;
    char32_t key;
    KeyAction action;
    std::optional<RequestKind> request = std::nullopt;
};
inline constexpr std::array<PaletteAction, 8> kPaletteActions = {{
    {"Refresh the capture", U'r', KeyAction::Send, RequestKind::Refresh},
    {"Open the launch log", U'L', KeyAction::OpenLaunchLog},
    {"Switch baseline / current", U'b', KeyAction::ToggleSide},
    {"Show all keys", U'?', KeyAction::OpenHelp},
    {"Open the assistant", U'A', KeyAction::OpenAssistant},
    {"Toggle raw evidence", U'v', KeyAction::ToggleRaw},
    {"Export the selected entity", U'e', KeyAction::Send, RequestKind::Export},
    {"Quit", U'q', KeyAction::Quit},
}};
// Whether the main map binds the action's key to the action (in some view).
constexpr bool main_map_binds(const PaletteAction& action) {
    term::KeyEvent key;
    key.code = term::KeyCode::Char;
    key.ch = action.key;
    for (const KeyBinding& b : key_bindings())
        if (b.context == KeyContext::Main && b.matches(key) && b.action == action.action && b.request == action.request)
            return true;
    return false;
}
constexpr bool palette_actions_bound() {
    for (const PaletteAction& a : kPaletteActions)
        if (!main_map_binds(a)) return false;
    return true;
}
static_assert(palette_actions_bound(), "every palette action's key runs that action in the main map");

inline constexpr std::size_t kPaletteEntryLimit = 12;
// The palette query takes no character once it holds this many.
inline constexpr std::size_t kPaletteQueryChars = 128;

// "{name} view", the view's key digit, kind "view".
PaletteEntry view_palette_entry(ViewId view);
PaletteEntry action_palette_entry(const PaletteAction& action);
// The sanitized "title" (or "problem"), no detail, target its "id" as written (id_text).
PaletteEntry problem_palette_entry(const json& problem);

// The text without leading and trailing Unicode white space.
std::string_view trim_white_space(std::string_view text);

// The query as matched: trimmed, in its match form (match_form).
std::string palette_query(std::string_view query);

// One matched entry with its match level and its position among all candidates.
struct PaletteMatch {
    unsigned level = 0;
    std::size_t position = 0;
    PaletteEntry entry;
};

// Match level, then (with a query) the label's length in bytes, then candidate order.
void sort_palette_matches(std::vector<PaletteMatch>& matches, std::string_view query);

// One capture side's palette candidates: its problems, entities (nodes and topics) and TF
// frames, in the order the palette offers them.
struct PaletteSideCandidates {
    PaletteCandidates candidates;
    std::size_t problems = 0;             // the first candidates
    std::vector<std::uint32_t> entities;  // the side's entities among the next, by their place
};

// What the palette searches on one side: nothing yet (the model's candidates one by one), the
// candidates (scanned), and then their index too.
struct PaletteSide {
    std::shared_ptr<const PaletteSideCandidates> candidates;
    std::shared_ptr<const PaletteIndex> index;
    bool index_left_out = false;  // its index would not fit in the memory there is
};

// Both sides' searches of one document: the loader's thread fills them while keys read them.
class PaletteSearches {
public:
    PaletteSide side(CaptureSide side) const;
    void set(CaptureSide side, PaletteSide search);
    // The entries of the last query asked on a side: a key asks for them and its frame again.
    // Whichever way a side is searched the entries are the same, so they stay right.
    std::optional<std::vector<PaletteEntry>> entries(CaptureSide side, std::string_view query) const;
    void keep_entries(CaptureSide side, std::string query, const std::vector<PaletteEntry>& entries);

private:
    struct Kept {
        CaptureSide side;
        std::string query;
        std::vector<PaletteEntry> entries;
    };
    mutable std::mutex mutex_;
    std::array<PaletteSide, 2> sides_;
    std::optional<Kept> kept_;
};

// The parts of a document that its candidates come from. They stay where they are while the
// anchor lives, wherever the model that holds the document goes, and nothing edits them: another
// thread may read them while keys run.
struct PaletteSource {
    std::shared_ptr<DocumentAnchor> anchor;
    const json* launch = nullptr;    // "runtime"."launch"
    const json* findings = nullptr;  // "problems"."findings"
    std::array<const json*, 2> entities{};  // "entities", "baseline_entities"
    std::array<const json*, 2> captures{};  // "current", "baseline"
};
PaletteSource palette_source(const SessionModel& model);
// The note the palette shows on a side whose index was left out, else empty.
std::string_view palette_search_note(const TerminalApp& app);
inline constexpr std::string_view kPaletteWithoutIndexNote = "Searched name by name: no memory for the index";
PaletteSideCandidates make_palette_candidates(const PaletteSource& source, CaptureSide side);

// The ordered entries for a query as typed, at most 12.
std::vector<PaletteEntry> palette_entries(const TerminalApp& app, std::string_view query);

}  // namespace qv
