#pragma once
// The cell buffer that every widget draws into, and that the terminal flushes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "term/geometry.hpp"
#include "term/style.hpp"
#include "term/text.hpp"

namespace qv::term {

// One screen cell: a grapheme cluster and its resolved style. The second cell of a wide
// character holds an empty symbol and is never written on its own.
class Cell {
public:
    const std::string& symbol() const { return symbol_; }
    // Stores the cluster, or U+FFFD when it holds a control character or invalid UTF-8:
    // whatever a caller passes, no escape sequence can reach the terminal through a cell.
    void set_symbol(std::string_view cluster);
    bool is_continuation() const { return symbol_.empty(); }
    void set_continuation() { symbol_.clear(); }
    void reset();

    Style style;  // resolved: fg/bg unset means the terminal's default, not_bold unused

    void set_style(const Style& s) { style = style.patch(s); style.not_bold = false; }
    friend bool operator==(const Cell&, const Cell&) = default;

private:
    std::string symbol_ = " ";
};

class Buffer {
public:
    Buffer() = default;
    explicit Buffer(Rect area);

    const Rect& area() const { return area_; }
    void resize(Rect area);
    // Every cell back to a space with no style.
    void reset();

    // Direct access, in absolute coordinates; nullptr outside the area.
    Cell* cell(std::uint16_t x, std::uint16_t y);
    const Cell* cell(std::uint16_t x, std::uint16_t y) const;
    Cell& at(std::uint16_t x, std::uint16_t y) { return *cell(x, y); }
    const std::vector<Cell>& cells() const { return cells_; }
    std::vector<Cell>& cells() { return cells_; }

    // Patches the style of every cell of the rectangle, clipped to the buffer.
    void set_style(Rect rect, const Style& style);

    // Writes the text from (x, y) to the right, at most `max_width` columns and never past
    // the buffer's right edge, patching each cell's style. A wide character that does not
    // fit whole is not drawn; zero-width clusters are skipped. Returns the column after
    // the last cell written.
    std::uint16_t set_string(std::uint16_t x, std::uint16_t y, std::string_view text, const Style& style,
                             std::size_t max_width = SIZE_MAX);
    // Writes the spans of a line (line style under each span's); returns the column after it.
    std::uint16_t set_line(std::uint16_t x, std::uint16_t y, const Line& line, std::size_t max_width);

private:
    Rect area_;
    std::vector<Cell> cells_;
};

}  // namespace qv::term
