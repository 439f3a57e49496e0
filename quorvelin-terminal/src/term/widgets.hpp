#pragma once
// The few widgets the screen is made of: bordered block, paragraph and clear.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "term/buffer.hpp"
#include "term/geometry.hpp"
#include "term/text.hpp"

namespace qv::term {

// A block with all four borders, rounded corners and an optional title on the top border.
struct Block {
    Style style;         // patched over the whole area first
    Style border_style;  // the border characters
    std::optional<Line> title;

    // The area inside the borders.
    static Rect inner(Rect area) { return area.inner(1); }
    void render(Buffer& buf, Rect area) const;
};

// Lines drawn into a rectangle, optionally word-wrapped, scrolled by (rows, columns).
struct Paragraph {
    Text lines;
    Style style;
    bool wrap = false;  // wrap at word boundaries, keeping leading white space
    std::uint16_t scroll_y = 0;
    std::uint16_t scroll_x = 0;
    Alignment alignment = Alignment::Left;  // lines without their own right alignment

    void render(Buffer& buf, Rect area) const;
};

// Resets every cell of the rectangle (overlays clear what lies beneath them). A wide
// character cut by its left or right edge becomes spaces whole, in its own style, so the
// cells after it keep their columns.
void clear_area(Buffer& buf, Rect area);

// Word wrapping of one line to `width` columns (exposed for tests): words move whole to the
// next row when they do not fit; a word wider than the row is broken; white space at a
// break is dropped, leading white space of the line is kept. At most `max_rows` rows, the
// first ones of the whole wrap: the rest of the line is not read.
std::vector<Line> wrap_line(const Line& line, std::uint16_t width,
                            std::size_t max_rows = std::numeric_limits<std::size_t>::max());

}  // namespace qv::term
