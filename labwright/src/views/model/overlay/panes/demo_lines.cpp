#include "views/model/overlay/panes/demo_lines.hpp"

#include "protocol/number_text.hpp"

namespace lw {
namespace {

void append_padded(std::string& out, std::uint64_t value, std::size_t digits) {
    const std::string text = num::uint_text(value);
    if (text.size() < digits) out.append(digits - text.size(), '0');
    out += text;
}

}  // namespace

const DemoFixture& demo_fixture_at(std::size_t list_index) {
    return demo_fixtures[demo_row_at(list_index)];
}

std::string sample_log_line(std::uint64_t n) {
    std::string out;
    out.reserve(96);
    append_padded(out, n + 1, 6);
    out += "  2026-10-04T10:";
    append_padded(out, (n / 60) % 60, 2);
    out += ':';
    append_padded(out, n % 60, 2);
    out += "Z  ";
    out += n % 997 == 0 ? "ERROR" : n % 173 == 0 ? "WARN " : "INFO ";
    out += "  sensor_relay  seq=";
    num::append_uint(out, n);
    out += " observed=";
    out += n % 97 == 0 ? "false" : "true";
    out += " epoch=1";
    return out;
}

std::string sample_qos_line(std::uint64_t n) {
    std::string out;
    out.reserve(72);
    out += n % 4 == 0 ? '+' : n % 11 == 0 ? '-' : ' ';
    out += ' ';
    append_padded(out, n + 1, 4);
    out += "  requested_qos: ";
    out += n % 4 == 0 ? "best_effort" : "reliable";
    out += "  # review source and accepted check";
    return out;
}

}  // namespace lw
