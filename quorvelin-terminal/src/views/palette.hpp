#pragma once
// The command palette's entries: the ten views, the actions and, for a query, the problems,
// nodes, topics and TF frames, matched and ordered the one way the palette shows and runs them.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/app_state.hpp"
#include "model/json_util.hpp"
#include "texts/key_bindings.hpp"

namespace qv {

// What choosing an entry does: show a view, follow a typed id, or press a key.
struct PaletteKey {
    char key = 0;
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

// A palette action presses the key of a main-map binding, named by what it does; the key
// comes from the key table.
struct PaletteAction {
    std::string_view label;
    KeyAction action;
    std::optional<RequestKind> request = std::nullopt;
};
inline constexpr std::array<PaletteAction, 8> kPaletteActions = {{
    {"Refresh the capture", KeyAction::Send, RequestKind::Refresh},
    {"Open the launch log", KeyAction::OpenLaunchLog},
    {"Switch baseline / current", KeyAction::ToggleSide},
    {"Show all keys", KeyAction::OpenHelp},
    {"Open the assistant", KeyAction::OpenAssistant},
    {"Toggle raw evidence", KeyAction::ToggleRaw},
    {"Export the selected entity", KeyAction::Send, RequestKind::Export},
    {"Quit", KeyAction::Quit},
}};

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

// The ordered entries for a query as typed, at most 12.
std::vector<PaletteEntry> palette_entries(const TerminalApp& app, std::string_view query);

}  // namespace qv
