#pragma once
// Styled lines of the navigator rows and the view rail.
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "model/app_state.hpp"
#include "term/style.hpp"
#include "term/text.hpp"
#include "texts/problems.hpp"

namespace qv {

struct Badge {
    std::string text;
    term::Color colour;
};

// The short counts at the right of a view's rail row. `counts`, when given, are the
// current problem counts (a frame computes them once for the header and the rail).
std::vector<Badge> rail_badge(const TerminalApp& app, ViewId view, const ProblemCounts* counts = nullptr);

// One navigator row, `index` being its position in the row list, fitted to `width`.
term::Line nav_row_line(const TerminalApp& app, const NavRow& row, std::size_t index, std::size_t width);
// The rows from `first`, at most `count` of them.
std::vector<term::Line> collect_row_lines(const TerminalApp& app, std::size_t first, std::size_t count,
                                          std::size_t width);

// A rail entry: a heading text or a view.
using RailEntry = std::variant<std::string_view, ViewId>;
const std::vector<RailEntry>& rail_entries();
// The rail row of each view, counted from the rail's first inner row.
std::size_t rail_row_of(ViewId view);

term::Line rail_row_line(const TerminalApp& app, const RailEntry& entry, std::size_t width,
                         const ProblemCounts* counts = nullptr);
std::vector<term::Line> collect_rail_lines(const TerminalApp& app, std::size_t width,
                                           const ProblemCounts* counts = nullptr);

}  // namespace qv
