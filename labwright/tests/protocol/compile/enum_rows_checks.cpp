// Compiled by the enum_rows.* tests, once as written and once with each fault: the good form
// must build, and each fault must stop the compile at the check that names it.
#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/enum_rows.hpp"

namespace {

enum class Colour : std::uint8_t {
    Red,
    Green,
    Blue,
#if defined(BREAK_GAP)
    Violet = 22,  // a value with no row, past a gap
#elif defined(BREAK_MISSING_ROW)
    Violet,  // a value with no row, at the end
#endif
};

struct ColourRow {
    Colour value;
    std::string_view name;
};

inline constexpr std::array colour_rows{
#if defined(BREAK_OUT_OF_ORDER)
    ColourRow{Colour::Green, "green"},
    ColourRow{Colour::Red, "red"},
#elif defined(BREAK_DUPLICATE)
    ColourRow{Colour::Red, "red"},
    ColourRow{Colour::Red, "red"},
#else
    ColourRow{Colour::Red, "red"},
    ColourRow{Colour::Green, "green"},
#endif
    ColourRow{Colour::Blue, "blue"},
};

static_assert(lw::rows_in_enum_order<Colour>(colour_rows));
static_assert(lw::enum_count<Colour>() == colour_rows.size());
static_assert(lw::enum_values<Colour>() == std::array{Colour::Red, Colour::Green, Colour::Blue});
static_assert(lw::value_named<Colour>(colour_rows, "blue") == Colour::Blue);

}  // namespace
