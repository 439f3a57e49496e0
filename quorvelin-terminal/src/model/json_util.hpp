#pragma once
// Small readers of session JSON values. A member that is absent and one that is null
// read alike, and a lookup on a value that is not an object reads as absent.
#include <initializer_list>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv {

using json = nlohmann::json;

// Strict JSON equality: same type and same value at every level. Integers compare by
// value whether stored signed or unsigned, but 1 and 1.0 differ (unlike json::operator==).
bool json_equal(const json& a, const json& b);

// The member `key` of `v`, or nullptr when `v` is no object, the member is absent or null.
const json* json_member(const json& v, std::string_view key);
// Follows a path of member names; nullptr as soon as one step is absent or null.
const json* json_path(const json& v, std::initializer_list<std::string_view> keys);

// Same lookups returning a null value for absent members, for use in expressions.
const json& json_at(const json& v, std::string_view key);
const json& json_at(const json& v, std::initializer_list<std::string_view> keys);

// The shared null value.
const json& json_null();

// Typed reads: nullopt when absent or of another type.
const std::string* json_string(const json* v);
const std::string* json_string_member(const json& v, std::string_view key);
// A number as a 64-bit float (integers converted).
std::optional<double> json_number(const json* v);
// A non-negative integer (unsigned, or signed and >= 0).
std::optional<std::uint64_t> json_unsigned(const json* v);
// Any integer that fits a signed 64-bit value.
std::optional<std::int64_t> json_signed(const json* v);
std::optional<bool> json_bool(const json* v);

}  // namespace qv
