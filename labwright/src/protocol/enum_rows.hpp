// The check that a descriptor table holds one row per value of its enum, in the enum's order,
// so that a value added without its row (or a row left behind) fails to compile. Every table
// indexed by an enum states it beside itself:
//
//   static_assert(rows_in_enum_order<Pane>(pane_rows));
//
// A row names its value in a member `value`. The values must run from 0 without gaps.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace lw {

// Whether V is one of its enum's named values. There is no reflection to ask, so this reads
// the compiler's own spelling of the template argument: GCC and Clang both write a named value
// as "lw::Pane::Home" and a value with no name as a cast, "(lw::Pane)14".
template <auto V>
consteval bool is_named_value() {
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    constexpr std::size_t at = signature.find("V = ");
    static_assert(at != std::string_view::npos, "the compiler spells template arguments in another way");
    return signature[at + 4] != '(';
}

// Row i names value i, and the enum has no named value after the last row.
template <typename E, typename Row, std::size_t N>
consteval bool rows_in_enum_order(const std::array<Row, N>& rows) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(rows[i].value) != i) return false;
    return !is_named_value<static_cast<E>(N)>();
}

// The values of a checked table, in order: what code and tests iterate.
template <typename E, typename Row, std::size_t N>
consteval std::array<E, N> values_of(const std::array<Row, N>& rows) {
    std::array<E, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = rows[i].value;
    return values;
}

// The row of a value in a checked table.
template <typename E, typename Row, std::size_t N>
constexpr const Row& row_of(const std::array<Row, N>& rows, E value) {
    return rows[static_cast<std::size_t>(value)];
}

// The value whose row's `name` is exactly that word (byte for byte), none for any other text:
// a word parsed where it enters, so no fallback ever stands for a value nobody expected.
template <typename E, typename Row, std::size_t N>
constexpr std::optional<E> value_named(const std::array<Row, N>& rows, std::string_view word) {
    for (const Row& row : rows)
        if (row.name == word) return row.value;
    return std::nullopt;
}

}  // namespace lw
