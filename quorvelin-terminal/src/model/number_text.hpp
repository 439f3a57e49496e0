#pragma once
// Locale-independent number texts for every template of the inspector.
#include <cstdint>
#include <string>

namespace qv {

// Decimal text of an integer.
std::string int_text(std::int64_t v);
std::string uint_text(std::uint64_t v);

// "{}" of a float: the shortest decimal text that reads back as the same number,
// never with an exponent, without a fractional part when integral (1.0 -> "1", 0.25 -> "0.25").
std::string float_text(double v);

// "{:.N}" of a float: exactly `decimals` digits after the point (10.0, 1 -> "10.0").
std::string fixed_text(double v, int decimals);

// Appending forms, for builders that grow one text.
void append_int(std::string& out, std::int64_t v);
void append_uint(std::string& out, std::uint64_t v);
void append_float(std::string& out, double v);
void append_fixed(std::string& out, double v, int decimals);

}  // namespace qv
