#pragma once
// Text forms of session values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_util.hpp"

namespace qv {

// One-line display text: absent/null -> "unknown"; a string sanitized with line feeds as
// "↵" and tabs as spaces; anything else its compact JSON text, sanitized.
std::string value_text(const json& v);
std::string value_text(const json* v);  // nullptr reads as absent
// value_text of a string value.
std::string string_value_text(std::string_view s);

// The one form of an id or a name that row ids are made of; every lookup key (an entity, a
// finding's target, a frame, a saved or start-up selection) is made with it too, so that a
// name holding a hidden, control or bidi character is found like any other.
inline std::string display_id(const json* v) { return value_text(v); }
inline std::string display_id(std::string_view raw) { return string_value_text(raw); }

// The member of an object named by a display form (display_id): the member of that very name,
// else, when the name holds what a display form puts in place of another character (U+FFFD,
// "↵", a space), the first member whose display form it is. nullptr when there is none.
const json* member_named(const json& object, std::string_view name);
// The same, as the null value when there is none.
const json& at_named(const json& object, std::string_view name);
// The value_text of each element of an array (empty when `v` is no array).
std::vector<std::string> value_texts(const json& v);
std::vector<std::string> value_texts(const json* v);

// Readable indented text of a value, appended line by line to `out` (depth 0 at the top).
void json_to_text(const json& v, unsigned depth, std::string& out);
std::string json_to_text(const json& v);

// Pretty JSON (two-space indent), sanitized; empty when it cannot be written.
std::string raw_view_text(const json& v);

// The frame name of one TF frame-list element: its "frame" string, or the element itself
// when it is a string; in its display form (display_id). nullopt otherwise.
std::optional<std::string> frame_name_of(const json& element);

// Command palette match level 0, 1 or 2 of an entry label for a trimmed, lower-cased query.
std::optional<unsigned> palette_match_level(std::string_view label, std::string_view query);

// How many items have a value_text of "status", ASCII lower-cased, equal to one of `statuses`.
std::size_t count_by_status(const json& items, const std::vector<std::string_view>& statuses);

// One character per column: "█" when a covered bin is a non-zero number, else "·".
// `columns` must be at least 1.
std::string presence_strip(const json& bins, std::size_t columns);

}  // namespace qv
