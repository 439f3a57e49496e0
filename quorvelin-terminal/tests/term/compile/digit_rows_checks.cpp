// Compiled by the digit_rows.* tests, once as written and once with each fault: ten views each
// with a digit key of its own build, and an eleventh view, with no digit or with one already
// taken, stops the compile at the check that names it.
#include <array>
#include <cstdint>
#include <string_view>

#include "term/enum_rows.hpp"

namespace {

enum class View : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J,
#if defined(BREAK_ELEVENTH_WITHOUT_DIGIT) || defined(BREAK_ELEVENTH_TAKES_A_DIGIT)
    K,
#endif
};

struct ViewRow {
    View value;
    std::string_view name;
    char digit;
};

inline constexpr std::array view_rows{
    ViewRow{View::A, "A", '1'}, ViewRow{View::B, "B", '2'}, ViewRow{View::C, "C", '3'}, ViewRow{View::D, "D", '4'},
    ViewRow{View::E, "E", '5'}, ViewRow{View::F, "F", '6'}, ViewRow{View::G, "G", '7'}, ViewRow{View::H, "H", '8'},
    ViewRow{View::I, "I", '9'}, ViewRow{View::J, "J", '0'},
#if defined(BREAK_ELEVENTH_WITHOUT_DIGIT)
    ViewRow{View::K, "K", {}},
#elif defined(BREAK_ELEVENTH_TAKES_A_DIGIT)
    ViewRow{View::K, "K", '1'},
#endif
};

static_assert(qv::term::rows_in_enum_order<View>(view_rows));
static_assert(qv::term::each_row_has_its_own_digit(view_rows));

}  // namespace
