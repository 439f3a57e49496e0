// Locale-independent number texts for all of labwright (the GUI sets a locale, so nothing
// here goes near printf or iostreams). Everything is built on std::to_chars/std::from_chars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lw::num {

// Integers in plain decimal, negative ones with a leading minus.
std::string int_text(std::int64_t value);
std::string uint_text(std::uint64_t value);
void append_int(std::string& out, std::int64_t value);
void append_uint(std::string& out, std::uint64_t value);

// The float form of JSON texts and value descriptions: the shortest digits that read back as
// the same double, always with a fraction or an exponent. Plain when 1e-5 <= |x| < 1e16
// ("0.5", "2.0", "1500.0", "0.00001"), otherwise mantissa, "e" and exponent with a minus only
// when negative ("1e16", "1.5e-7"). Zero is "0.0", negative zero "-0.0". Non-finite values
// give "NaN", "inf" and "-inf" (the JSON writers write those as null instead).
std::string float_text(double value);
void append_float(std::string& out, double value);

// Exactly `decimals` digits (0 to 100) after the point, correctly rounded (ties to even);
// decimals 0 gives no point. Non-finite values as float_text.
std::string fixed_text(double value, int decimals);
void append_fixed(std::string& out, double value, int decimals);

// The whole-text parser: the text must be exactly one number (no sign "+", no spaces).
std::optional<std::uint64_t> parse_uint(std::string_view text);

}  // namespace lw::num
