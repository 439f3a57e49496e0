#pragma once
// Rectangles of cells and the constraint splits that lay the screen out.
#include <cstdint>
#include <vector>

namespace qv::term {

struct Rect {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    constexpr std::uint32_t area() const { return std::uint32_t{width} * height; }
    constexpr bool empty() const { return width == 0 || height == 0; }
    constexpr std::uint16_t left() const { return x; }
    constexpr std::uint16_t top() const { return y; }
    // One past the last column / row, saturating at 65,535.
    constexpr std::uint16_t right() const {
        std::uint32_t r = std::uint32_t{x} + width;
        return r > 65535 ? 65535 : static_cast<std::uint16_t>(r);
    }
    constexpr std::uint16_t bottom() const {
        std::uint32_t b = std::uint32_t{y} + height;
        return b > 65535 ? 65535 : static_cast<std::uint16_t>(b);
    }
    // The part of this rectangle that lies inside `other`.
    Rect intersection(const Rect& other) const;
    // Shrunk by `margin` cells on every side (empty when too small).
    Rect inner(std::uint16_t margin) const;
    constexpr bool contains(std::uint16_t cx, std::uint16_t cy) const {
        return cx >= x && cx < right() && cy >= y && cy < bottom();
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

enum class Direction : std::uint8_t { Vertical, Horizontal };

// A fixed size, or a size of at least `value` that takes the space left over.
struct Constraint {
    enum class Kind : std::uint8_t { Length, Min } kind = Kind::Length;
    std::uint16_t value = 0;
    friend constexpr bool operator==(const Constraint&, const Constraint&) = default;
};
constexpr Constraint Length(std::uint16_t n) { return {Constraint::Kind::Length, n}; }
constexpr Constraint Min(std::uint16_t n) { return {Constraint::Kind::Min, n}; }

// Splits `area` along `direction`, one rectangle per constraint, side by side without gaps.
// When the area is large enough, every Length gets its size and the space left over goes to
// the first Min. When it is too small, Min sizes are served first and Lengths shrink in
// order; every rectangle stays inside the area.
std::vector<Rect> split(const Rect& area, Direction direction, const std::vector<Constraint>& constraints);

}  // namespace qv::term
