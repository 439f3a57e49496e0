// The fixed message templates of the record readers and the texts that describe the value a
// reader found. These messages reach the user word for word, so every reader (JSON values
// and cache-file text alike) builds them here and nowhere else.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lw::mapping {

using Json = nlohmann::ordered_json;

// Expected texts of the member types.
inline constexpr std::string_view expected_string = "a string";
inline constexpr std::string_view expected_boolean = "a boolean";
inline constexpr std::string_view expected_u8 = "u8";
inline constexpr std::string_view expected_u32 = "u32";
inline constexpr std::string_view expected_u64 = "u64";
inline constexpr std::string_view expected_f64 = "f64";
inline constexpr std::string_view expected_sequence = "a sequence";
inline constexpr std::string_view expected_point = "an array of length 2";
inline constexpr std::string_view expected_fewer_elements = "fewer elements in array";
inline constexpr std::string_view expected_unit = "unit";
inline constexpr std::string_view expected_string_or_map = "string or map";
inline constexpr std::string_view expected_single_key_map = "map with a single key";

// Texts of the value found: "null", "boolean `true`", "integer `-1`", "floating point `1.5`",
// "string \"abc\"", "sequence", "map".
inline constexpr std::string_view found_null = "null";
inline constexpr std::string_view found_sequence = "sequence";
inline constexpr std::string_view found_map = "map";
std::string found_boolean(bool value);
std::string found_integer(std::uint64_t value);
std::string found_integer(std::int64_t value);
// "integer `{}`" for an integer past 64 bits, from its JSON text.
std::string found_integer_text(std::string_view text);
std::string found_float(double value);
std::string found_string(std::string_view value);
// The text for any JSON value, by its kind.
std::string found_value(const Json& value);

// The string between double quotes, with \" \\ \t \r \n \0 and \u{hex} for other control
// characters, characters that are not printable and combining marks.
std::string quote_found_string(std::string_view value);

// "struct {name}" and "struct {name} with {count} elements".
std::string record_text(std::string_view record_name);
std::string record_array_text(std::string_view record_name, std::size_t member_count);

// The templates.
std::string invalid_type(std::string_view found, std::string_view expected);   // "invalid type: {}, expected {}"
std::string invalid_value(std::string_view found, std::string_view expected);  // "invalid value: {}, expected {}"
std::string invalid_length(std::uint64_t count, std::string_view expected);    // "invalid length {}, expected {}"
std::string missing_field(std::string_view name);                              // "missing field `{}`"
std::string duplicate_field(std::string_view name);                            // "duplicate field `{}`"
// "unknown field `{}`, expected one of `a`, `b`, ..." (the list in member order).
std::string unknown_field(std::string_view name, std::span<const std::string_view> names);
// "unknown variant `{}`, expected one of `a`, `b`, ...".
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

}  // namespace lw::mapping
