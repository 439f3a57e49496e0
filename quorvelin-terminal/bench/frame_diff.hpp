#pragma once
// One frame drawn and written out as a diff against the one before, as the loop does: the
// benchmarks that time a key time its frame with it.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "model/app_state.hpp"
#include "term/buffer.hpp"
#include "term/output.hpp"
#include "views/frame.hpp"
#include "views/overlay.hpp"

namespace qv::bench {

inline void frame(TerminalApp& app, term::Buffer& previous, term::Buffer& current, std::string& out) {
    current.reset();
    render_frame(current, app, draw_overlays);
    out.clear();
    term::write_diff(previous, current, out);
    std::swap(previous, current);
    benchmark::DoNotOptimize(out.data());
}

}  // namespace qv::bench
