#pragma once
// The marker glyph and right-edge annotation of one navigator row.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "term/style.hpp"
#include "texts/problems.hpp"

namespace qv {

struct RowDecoration {
    std::string marker;
    std::optional<term::Color> marker_colour;  // no marker is drawn without a colour
    std::string annotation;
};

RowDecoration row_decoration(const TerminalApp& app, const NavRow& row);

}  // namespace qv
