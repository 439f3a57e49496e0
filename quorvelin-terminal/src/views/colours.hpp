#pragma once
// The screen's fixed colours, the status-word colours and the 256-colour fallback.
#include <cstdint>
#include <optional>
#include <string_view>

#include "term/buffer.hpp"
#include "term/style.hpp"

namespace qv {

using term::Color;

namespace ScreenColours {
inline constexpr Color TextColour = Color::rgb(201, 201, 207);
inline constexpr Color BrightColour = Color::rgb(237, 237, 239);
inline constexpr Color MutedColour = Color::rgb(139, 139, 147);
inline constexpr Color FaintColour = Color::rgb(98, 98, 108);
inline constexpr Color AccentColour = Color::rgb(165, 165, 255);
inline constexpr Color AccentStrongColour = Color::rgb(124, 124, 255);
inline constexpr Color GoodColour = Color::rgb(76, 195, 138);
inline constexpr Color BadColour = Color::rgb(242, 85, 90);
inline constexpr Color WarnColour = Color::rgb(245, 165, 36);
inline constexpr Color InfoColour = Color::rgb(122, 167, 255);
inline constexpr Color NeutralColour = Color::rgb(142, 142, 150);
inline constexpr Color BorderColour = Color::rgb(46, 46, 54);
inline constexpr Color SelectionBg = Color::rgb(35, 35, 60);
inline constexpr Color InkColour = Color::rgb(11, 11, 20);
inline constexpr Color KeyCapBg = Color::rgb(42, 42, 51);
inline constexpr Color ScreenBg = Color::rgb(10, 10, 11);
inline constexpr Color BarBg = Color::rgb(20, 20, 24);
inline constexpr Color OverlayBg = Color::rgb(22, 22, 27);
}  // namespace ScreenColours

// The colour of a status word such as "passed", "[FAIL]" or " Blocked ", or none.
std::optional<Color> status_colour(std::string_view word);

// The xterm 256-colour palette index nearest to a 24-bit colour.
std::uint8_t rgb_to_ansi256(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Replaces every RGB foreground and background of the buffer by its palette index.
void apply_256_colour_fallback(term::Buffer& buf);

// True when COLORTERM's value, ASCII lower-cased, is "truecolor" or "24bit".
bool colorterm_is_truecolor(const char* value);

}  // namespace qv
