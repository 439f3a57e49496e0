// The texts of a table of rows (a row per enum value, in enum order) as the program's words:
// read when the program compiles, so a row's caption can be shown without a string made at
// run time.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "protocol/display_text.hpp"

namespace lw {

template <const auto& rows, auto member>
inline constexpr auto row_words = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Words, sizeof...(I)>{Words(rows[I].*member)...};
}(std::make_index_sequence<std::size(rows)>{});

// The words of the row of `value`; the table is checked to hold its rows in enum order.
template <const auto& rows, auto member, class E>
constexpr Words row_word(E value) {
    return row_words<rows, member>[static_cast<std::size_t>(value)];
}

}  // namespace lw
