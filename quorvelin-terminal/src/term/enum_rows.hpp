// The check that a descriptor table holds one row per value of its enum, in the enum's order,
// so that a value added without its row, a gap in the values, a row repeated or a row out of
// place fails to compile. Every table indexed by an enum states it beside itself:
//
//   static_assert(term::rows_in_enum_order<ViewId>(view_rows));
//
// A row names its value in a member `value`. A checked enum is held in one byte, and the check
// asks every value that byte can hold whether the enum names it: the enum's values must be
// 0, 1, 2, … with none left out, and their count is taken from the enum (`enum_count<E>()`),
// never typed by hand. A fault stops the compile at a call whose name says what is wrong.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qv::term {

// Not constexpr, so reaching one while a table is checked stops the compile; the compiler's
// message names the fault.
namespace enum_rows_fault {
void enum_skips_a_value();             // a named value past an unnamed one (e.g. `Highlight = 22`)
void enum_value_has_no_row();          // the table leaves a value out
void row_repeats_a_value();            // two rows name one value
void row_out_of_enum_order();          // row i names another value than i
void row_names_no_value_of_the_enum();
void row_digit_is_not_a_digit();       // a row's `digit` is left out or is not '0' to '9'
void rows_share_a_digit();             // two rows name one digit
}  // namespace enum_rows_fault

namespace enum_rows_detail {

// The compiler's own spelling of every value in Vs, in a list after "Vs = ": GCC and Clang
// both write a named value as "qv::ViewId::Health" and a value with no name as a cast,
// "(qv::ViewId)14".
template <auto... Vs>
consteval std::string_view spelling() {
    return __PRETTY_FUNCTION__;
}

// A 0 after the values closes the list, so that each value is followed by ", ". A value is
// named unless it is spelled as digits after a closing parenthesis.
template <typename E, std::size_t... I>
consteval std::array<bool, sizeof...(I)> named_flags(std::index_sequence<I...>) {
    constexpr std::string_view text = spelling<static_cast<E>(I)..., 0>();
    constexpr std::size_t list = text.find("Vs = ");
    static_assert(list != std::string_view::npos, "the compiler spells template arguments in another way");
    std::array<bool, sizeof...(I)> named{};
    std::size_t at = list + 6;  // past "Vs = " and the list's opening bracket
    for (bool& flag : named) {
        const std::size_t end = text.find(", ", at);
        std::size_t last = end;
        while (last > at && text[last - 1] >= '0' && text[last - 1] <= '9') --last;
        flag = last == end || text[last - 1] != ')';
        at = end + 2;
    }
    return named;
}

// Whether each value a one-byte enum can hold is named, asked in one go.
template <typename E>
inline constexpr std::array<bool, 256> named_values = [] {
    static_assert(std::is_enum_v<E> && sizeof(E) == 1,
                  "a checked enum is held in one byte, so that every value it can hold is asked");
    return named_flags<E>(std::make_index_sequence<256>{});
}();

}  // namespace enum_rows_detail

// How many values E names: 0 to enum_count<E>() - 1, each once. A named value past an unnamed
// one stops the compile.
template <typename E>
consteval std::size_t enum_count() {
    const auto& named = enum_rows_detail::named_values<E>;
    std::size_t count = 0;
    while (count < named.size() && named[count]) ++count;
    for (std::size_t i = count; i < named.size(); ++i)
        if (named[i]) enum_rows_fault::enum_skips_a_value();
    return count;
}

// Every value of E in order: what code and tests iterate.
template <typename E>
consteval std::array<E, enum_count<E>()> enum_values() {
    std::array<E, enum_count<E>()> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<E>(i);
    return values;
}

// Row i names value i for every value of E, and no row is left over.
template <typename E, typename Row, std::size_t N>
consteval bool rows_in_enum_order(const std::array<Row, N>& rows) {
    constexpr std::size_t count = enum_count<E>();
    const auto index = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<E>(rows[i].value)); };
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (index(j) == index(i)) enum_rows_fault::row_repeats_a_value();
        if (index(i) >= count) enum_rows_fault::row_names_no_value_of_the_enum();
    }
    for (std::size_t value = 0; value < count; ++value) {
        bool present = false;
        for (std::size_t i = 0; i < N; ++i) present = present || index(i) == value;
        if (!present) enum_rows_fault::enum_value_has_no_row();
    }
    for (std::size_t i = 0; i < N; ++i)
        if (index(i) != i) enum_rows_fault::row_out_of_enum_order();
    return N == count;
}

// Each row names a digit key in a member `digit`, '0' to '9', and no two rows name the same one:
// a table of keyed rows (the views) holds at most ten, and a row added past them, or left
// without its digit, stops the compile.
template <typename Row, std::size_t N>
consteval bool each_row_has_its_own_digit(const std::array<Row, N>& rows) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].digit < '0' || rows[i].digit > '9') enum_rows_fault::row_digit_is_not_a_digit();
        for (std::size_t j = 0; j < i; ++j)
            if (rows[j].digit == rows[i].digit) enum_rows_fault::rows_share_a_digit();
    }
    return true;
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

}  // namespace qv::term
