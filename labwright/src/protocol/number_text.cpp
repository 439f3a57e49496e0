/*
 * Converts numbers to text and back through the locale-free charconv functions. Integers and fixed
 * decimals go from a stack buffer straight to the output. Floats are first split into shortest
 * digits and a decimal exponent, and append_float then places the point or picks the exponent
 * form. The functions that return a string wrap the appending ones.
 */
#include "protocol/number_text.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace lw::num {

namespace {

template <class T>
void append_integer(std::string& out, T value) {
    // The longest results take 20 characters: 20 digits unsigned, or a minus and 19 digits, so the
    // conversion cannot run out of room.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Returns true when it has written the text, and the caller must then stop.
bool append_nonfinite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return true;
    }
    return false;
}

// The shortest round-trip digits of a finite, non-zero |value| and its decimal exponent p:
// the value is 0.d1d2... * 10^p, i.e. p digits stand before the point.
struct Digits {
    char d[24];
    int n = 0;
    int p = 0;
};

// Takes the scientific form apart: 1500 prints as 1.5e+03, which gives the digits 15 and p = 4.
Digits shortest_digits(double magnitude) {
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    Digits out;
    const char* c = buf;
    for (; c < res.ptr && *c != 'e'; ++c) {
        if (*c != '.') out.d[out.n++] = *c;
    }
    int exp = 0;
    if (c < res.ptr) {
        ++c;  // 'e'
        // from_chars accepts a minus but no plus.
        if (c < res.ptr && *c == '+') ++c;
        std::from_chars(c, res.ptr, exp);
    }
    // The scientific form has one digit before the point and Digits has none, hence one more.
    out.p = exp + 1;
    return out;
}

void append_zeros(std::string& out, int count) {
    if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

}  // namespace

std::string int_text(std::int64_t value) {
    std::string s;
    append_integer(s, value);
    return s;
}

std::string uint_text(std::uint64_t value) {
    std::string s;
    append_integer(s, value);
    return s;
}

void append_int(std::string& out, std::int64_t value) { append_integer(out, value); }
void append_uint(std::string& out, std::uint64_t value) { append_integer(out, value); }

void append_float(std::string& out, double value) {
    if (append_nonfinite(out, value)) return;
    // signbit also catches negative zero, which a comparison with 0 would miss.
    if (std::signbit(value)) out += '-';
    if (value == 0) {
        out += "0.0";
        return;
    }
    const Digits g = shortest_digits(std::fabs(value));
    const int n = g.n, p = g.p;
    // Whole numbers: 1500 has n = 2 and p = 4, so 15, two zeros and ".0".
    if (n <= p && p <= 16) {
        out.append(g.d, static_cast<std::size_t>(n));
        append_zeros(out, p - n);
        out += ".0";
    } else if (p >= 1 && p <= 16) {
        out.append(g.d, static_cast<std::size_t>(p));
        out += '.';
        out.append(g.d + p, static_cast<std::size_t>(n - p));
    } else if (p >= -4 && p <= 0) {
        // For 0.00001 p is -4, so four zeros stand before the digit 1.
        out += "0.";
        append_zeros(out, -p);
        out.append(g.d, static_cast<std::size_t>(n));
    } else {
        out += g.d[0];
        if (n > 1) {
            out += '.';
            out.append(g.d + 1, static_cast<std::size_t>(n - 1));
        }
        out += 'e';
        append_integer(out, p - 1);
    }
}

std::string float_text(double value) {
    std::string s;
    append_float(s, value);
    return s;
}

void append_fixed(std::string& out, double value, int decimals) {
    if (append_nonfinite(out, value)) return;
    // The clamp keeps the longest result, 411 characters, inside buf.
    if (decimals < 0) decimals = 0;
    if (decimals > 100) decimals = 100;
    char buf[420];  // 309 integer digits, sign, point and 100 decimals
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    out.append(buf, res.ptr);
}

std::string fixed_text(double value, int decimals) {
    std::string s;
    append_fixed(s, value, decimals);
    return s;
}

namespace {
template <class T>
std::optional<T> parse_whole(std::string_view text) {
    T value{};
    if (text.empty()) return std::nullopt;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so 12a is refused by the pointer
    // check and an overflow by the error code.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<std::uint64_t> parse_uint(std::string_view text) { return parse_whole<std::uint64_t>(text); }

}  // namespace lw::num
