#pragma once
// Cell styles: optional foreground and background (24-bit or palette index) and bold.
#include <cstdint>
#include <optional>

namespace qv::term {

struct Color {
    enum class Kind : std::uint8_t { Rgb, Indexed } kind = Kind::Rgb;
    std::uint8_t r = 0;  // the palette index for Indexed
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {Kind::Rgb, r, g, b}; }
    static constexpr Color indexed(std::uint8_t i) { return {Kind::Indexed, i, 0, 0}; }
    constexpr bool is_rgb() const { return kind == Kind::Rgb; }
    constexpr std::uint8_t index() const { return r; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// A style as given by a caller: unset colours and an unset bold leave what lies beneath.
struct Style {
    std::optional<Color> fg;
    std::optional<Color> bg;
    bool bold = false;      // adds bold
    bool not_bold = false;  // removes bold

    constexpr Style& bg_(Color c) { bg = c; return *this; }
    constexpr Style& bold_() { bold = true; not_bold = false; return *this; }

    // This style with `over` laid on top of it.
    constexpr Style patch(const Style& over) const {
        Style s = *this;
        if (over.fg) s.fg = over.fg;
        if (over.bg) s.bg = over.bg;
        if (over.bold) { s.bold = true; s.not_bold = false; }
        if (over.not_bold) { s.bold = false; s.not_bold = true; }
        return s;
    }
    friend constexpr bool operator==(const Style&, const Style&) = default;
};

constexpr Style fg(Color c) { Style s; s.fg = c; return s; }
constexpr Style fg_bold(Color c) { Style s; s.fg = c; s.bold = true; return s; }
constexpr Style fg_bg(Color f, Color b) { Style s; s.fg = f; s.bg = b; return s; }

}  // namespace qv::term
