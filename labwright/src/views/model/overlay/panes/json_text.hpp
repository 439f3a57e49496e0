// Readers that turn members of a retained service result into display text without
// interpreting them: absent members read "unreported", wrong types "malformed", and every
// reported value is shown as the service wrote it.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "protocol/display_text.hpp"
#include "protocol/json_reader.hpp"

namespace lw {

using Json = nlohmann::ordered_json;

// value[key]: "unreported" when absent, "null", "true"/"false", a number's JSON text, the
// string ("malformed" for an empty one), "malformed" for an array or object.
std::string json_member_text(const Json& value, std::string_view key);

// value[key1][key2] as above, except that an empty string stays empty.
std::string nested_member_text(const Json& value, std::string_view key1, std::string_view key2);

// A path or reference member: the string when at most 1,024 bytes, "malformed (overlong
// reference)" when longer, "unreported", "null" or "malformed" otherwise.
std::string reference_text(const Json& value, std::string_view key);

// The three readers' texts through the display step (display_text), for a row that the
// program composes around them: each value isolated on its own, so that right-to-left text
// in one cannot reorder the row.
Shown shown_member_text(const Json& value, std::string_view key);
Shown shown_nested_text(const Json& value, std::string_view key1, std::string_view key2);
Shown shown_reference_text(const Json& value, std::string_view key);

// The first 12 characters of the text (the whole text when shorter); never pads.
std::string fixed_width_cell(std::string_view text);

}  // namespace lw
