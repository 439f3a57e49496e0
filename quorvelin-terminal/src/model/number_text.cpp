/*
 * Turns integers and doubles into decimal text with std::to_chars, so no locale can change the
 * digits or the point. The appending functions do the conversion in a local buffer and add only
 * the characters written. The returning ones start from an empty string and call them.
 */
#include "model/number_text.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qv {

void append_int(std::string& out, std::int64_t v) {
    char buf[24];
    // The longest value, the minimum with its sign, takes 20 characters, so 24 always suffice and
    // the result needs no check.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_uint(std::string& out, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_float(std::string& out, double v) {
    // Fixed notation of the shortest round-trip digits; 1e308 needs 309 digits.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec == std::errc()) {
        out.append(buf, r.ptr);
    }
}

void append_fixed(std::string& out, double v, int decimals) {
    // A negative count is treated as zero, which also keeps the buffer size below from wrapping.
    if (decimals < 0) decimals = 0;
    std::string buf(400 + static_cast<std::size_t>(decimals), '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) {
        out.append(buf.data(), r.ptr);
    }
}

std::string int_text(std::int64_t v) {
    std::string s;
    append_int(s, v);
    return s;
}

std::string uint_text(std::uint64_t v) {
    std::string s;
    append_uint(s, v);
    return s;
}

std::string float_text(double v) {
    std::string s;
    append_float(s, v);
    return s;
}

std::string fixed_text(double v, int decimals) {
    std::string s;
    append_fixed(s, v, decimals);
    return s;
}

}  // namespace qv
