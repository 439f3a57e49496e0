/*
 * Computes demo rows from the row number alone, so a row reads the same each time and rows can be
 * built in any order.
 */
#include "views/model/overlay/panes/demo_lines.hpp"

#include "protocol/number_text.hpp"

namespace lw {
namespace {

void append_padded(Shown& out, std::uint64_t value, std::size_t digits) {
    const Shown text = shown_uint(value);
    for (std::size_t i = text.size(); i < digits; ++i) out += "0";
    out += text;
}

}  // namespace

Shown sample_log_line(std::uint64_t n) {
    Shown out;
    // Row 3661 reads "003662", then minute 61 % 60 = 01 and second 01.
    append_padded(out, n + 1, 6);
    out += "  2026-10-04T10:";
    append_padded(out, (n / 60) % 60, 2);
    out += ":";
    append_padded(out, n % 60, 2);
    out += "Z  ";
    // Row 0 is divisible by both numbers and reads ERROR, which is tested first.
    out += n % 997 == 0 ? Shown("ERROR") : n % 173 == 0 ? Shown("WARN ") : Shown("INFO ");
    out += "  sensor_relay  seq=";
    out += shown_uint(n);
    out += " observed=";
    out += n % 97 == 0 ? Shown("false") : Shown("true");
    out += " epoch=1";
    return out;
}

Shown sample_qos_line(std::uint64_t n) {
    Shown out;
    // Row 44 is divisible by both 4 and 11 and reads "+", so "+" and best_effort stay on the same
    // rows.
    out += n % 4 == 0 ? Shown("+") : n % 11 == 0 ? Shown("-") : Shown(" ");
    out += " ";
    append_padded(out, n + 1, 4);
    out += "  requested_qos: ";
    out += n % 4 == 0 ? Shown("best_effort") : Shown("reliable");
    out += "  # review source and accepted check";
    return out;
}

}  // namespace lw
