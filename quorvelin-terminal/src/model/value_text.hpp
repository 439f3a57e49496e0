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

// An id or a name as the session writes it: a string as it is, null or absent "unknown", any
// other value its compact JSON text. Row ids, lookups, selections and request lines use this
// form, so that two names differing only in a hidden character stay two; only what is drawn
// passes through the display step (value_text).
std::string id_text(const json* v);

// The form in which a filter or the palette compares a query with a label or an id: the
// text's display form (string_value_text), lower-cased. A query and a label holding the
// same hidden character then compare alike, as both show it as U+FFFD.
std::string match_form(std::string_view text);

// The value_text of each element of an array (empty when `v` is no array).
std::vector<std::string> value_texts(const json& v);
std::vector<std::string> value_texts(const json* v);

// Readable indented text of a value, appended line by line to `out` (depth 0 at the top).
void json_to_text(const json& v, unsigned depth, std::string& out);
std::string json_to_text(const json& v);

// Pretty JSON (two-space indent), sanitized; empty when it cannot be written.
std::string raw_view_text(const json& v);

// The frame name of one TF frame-list element: its "frame" string, or the element itself
// when it is a string, as written (id_text). nullopt otherwise.
std::optional<std::string> frame_name_of(const json& element);

// Command palette match level 0, 1 or 2 of an entry label for a query in its match form.
std::optional<unsigned> palette_match_level(std::string_view label, std::string_view query);
// The same for a label already in its match form.
std::optional<unsigned> palette_form_match_level(std::string_view form, std::string_view query);

// How many items have a value_text of "status", ASCII lower-cased, equal to one of `statuses`.
std::size_t count_by_status(const json& items, const std::vector<std::string_view>& statuses);

// One character per column: "█" when a covered bin is a non-zero number, else "·".
// `columns` must be at least 1.
std::string presence_strip(const json& bins, std::size_t columns);

}  // namespace qv
