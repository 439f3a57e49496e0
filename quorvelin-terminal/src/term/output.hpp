#pragma once
// Turning buffers into terminal bytes: only the cells that changed are written.
#include <string>

#include "term/buffer.hpp"

namespace qv::term {

// Appends to `out` the bytes that turn the screen showing `prev` into `next` (same area):
// cursor moves, SGR styles (38;2 / 48;2 for RGB, 38;5 / 48;5 for indexed colours, 1 for
// bold) and the symbols of the changed cells. Identical buffers append nothing.
void write_diff(const Buffer& prev, const Buffer& next, std::string& out);

// Appends the bytes that draw every cell of `next` on a cleared screen.
void write_full(const Buffer& next, std::string& out);

}  // namespace qv::term
