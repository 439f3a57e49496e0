// The strict reader of service answers: standard JSON and nothing looser, with a nesting
// limit, unique member names and finite numbers only. Values keep the text's member order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "protocol/error.hpp"

namespace lw {

using Json = nlohmann::ordered_json;

// Deepest depth a value may have; the top-level value has depth 0.
inline constexpr int max_json_depth = 24;

// Reads one JSON value from body starting at pos, at the given depth. On success pos is just
// past the value (nothing after it is looked at). Every failure is invalid_data with the
// reader's message followed by " at line {} column {}".
Result<Json> read_strict_json(std::string_view body, std::size_t& pos, int depth = 0);

// Reads a whole body: one value at depth 0, then only space, tab, LF or CR up to the end;
// any other byte fails with "trailing characters at line {} column {}".
Result<Json> read_json_body(std::string_view body);

// The member of an object, or nothing (also for a value that is not an object).
const Json* json_member(const Json& value, std::string_view name);
// Whether the member is the string `text`.
bool json_member_is(const Json& value, std::string_view name, std::string_view text);
// Whether the member is the boolean true.
bool json_member_true(const Json& value, std::string_view name);
// An integer written without fraction or exponent that no 64-bit integer holds (above 2^64 - 1
// or below -2^63) is kept as its JSON text, so that it shows as the service wrote it: a binary
// value of this subtype holding the text, which nothing else that reads JSON text makes. Where a
// number is computed with, it reads as the nearest 64-bit float (a float member) or fails as an
// integer beyond the member's range (an integer member). A number beyond the 64-bit float's
// range fails to read, as any such float does.
inline constexpr std::uint8_t big_integer_subtype = 0x49;
// The JSON text of such an integer, or nothing for any other value.
std::optional<std::string_view> json_big_integer(const Json& value);
// Such an integer from its JSON text (digits, a minus before them when negative).
Json big_integer_json(std::string_view text);
// Whether the value is a number: a 64-bit integer, a float or such an integer.
bool json_is_number(const Json& value);

// A JSON integer that is not negative, or nothing (also for a float or any other value).
std::optional<std::uint64_t> json_uint(const Json& value);
// A JSON integer from 0 to 2^32 - 1 (an arm's seed), or nothing.
std::optional<std::uint32_t> json_u32(const Json& value);

// " at line {} column {}" for a byte offset into body: lines count LF bytes before the
// offset, columns count bytes since the last LF.
std::string json_position_suffix(std::string_view body, std::size_t offset);

}  // namespace lw
