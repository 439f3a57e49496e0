/*
 * Builds the error sentences of the record readers by joining fixed text with the parts of each
 * case. A reader first describes the value it met, through found_value or one of the typed
 * helpers, and passes that text with an expected text to a template such as invalid_type. String
 * values are quoted and escaped on the way, while field and variant names are put between
 * backticks as given. The functions share no mutable state and return new strings, so they can be
 * called in any order.
 */
#include "records/messages.hpp"

#include <cstdint>

#include "protocol/json_reader.hpp"
#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

namespace lw::mapping {

namespace {

// The character at s[i], advancing i; a byte that starts no valid sequence stands for itself
// as a code point outside the printable range so that it is shown escaped.
char32_t next_char(std::string_view s, std::size_t& i) {
    char32_t cp = 0;
    std::size_t n = 1;
    const bool valid = utf8::decode(s, i, cp, n);
    // Read before i moves, since it must be the first byte of the sequence. The caller has to keep
    // i below s.size().
    const auto b0 = static_cast<unsigned char>(s[i]);
    i += n;
    return valid ? cp : 0xDC00 + b0;  // a lone surrogate: never printable
}

// Control and format characters, separators other than the ASCII space, private use,
// noncharacters, lone surrogates and the common combining marks are shown as escapes.
bool shown_escaped(char32_t c) {
    // The last two tests add the no-break space (0xA0) and the soft hyphen (0xAD), which could not
    // be seen in a message.
    if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD) return true;
    if (c >= 0x0300 && c <= 0x036F) return true;  // combining diacritical marks
    if (c >= 0x0483 && c <= 0x0489) return true;
    if (c >= 0x0591 && c <= 0x05BD) return true;
    if (c >= 0x0610 && c <= 0x061A) return true;
    if (c >= 0x064B && c <= 0x065F) return true;
    if (c >= 0x1AB0 && c <= 0x1AFF) return true;
    if (c >= 0x1DC0 && c <= 0x1DFF) return true;
    if (c >= 0x0600 && c <= 0x0605) return true;  // Arabic number signs (format characters)
    if (c == 0x061C || c == 0x06DD || c == 0x070F || c == 0x1680 || c == 0x180E) return true;
    if (c >= 0x2000 && c <= 0x200F) return true;  // spaces other than U+0020, zero-width and direction marks
    if (c >= 0x2028 && c <= 0x202F) return true;
    if (c >= 0x205F && c <= 0x206F) return true;
    if (c == 0x3000) return true;
    if (c >= 0x20D0 && c <= 0x20FF) return true;  // combining marks for symbols
    // next_char maps undecodable bytes into this range, so removing the line would let those raw
    // bytes into the message.
    if (c >= 0xD800 && c <= 0xDFFF) return true;
    if (c >= 0xE000 && c <= 0xF8FF) return true;  // private use
    if (c >= 0xFE00 && c <= 0xFE0F) return true;  // variation selectors
    if (c >= 0xFE20 && c <= 0xFE2F) return true;
    if (c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFB) || c == 0xFFFE || c == 0xFFFF) return true;
    if (c >= 0xE0000 && c <= 0xE0FFF) return true;  // tags and variation selectors supplement
    if (c >= 0xF0000) return true;                  // supplementary private use
    return false;
}

// Digits come out lowest first, so they are collected in buf and then copied backwards: 0x200B is
// stored as b, 0, 0, 2 and appended as "200b". Eight places hold any 32-bit value, and the
// do-while writes one digit even for zero.
void append_hex(std::string& out, std::uint32_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    char buf[8];
    int n = 0;
    do {
        buf[n++] = digits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    while (n > 0) out.push_back(buf[--n]);
}

// Keeps the order of names: a and b give "one of `a`, `b`". A single name still gets the "one of"
// wording.
std::string backtick_list(std::span<const std::string_view> names) {
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += '`';
        out += names[i];
        out += '`';
    }
    return out;
}

// "{head}{found}, expected {expected}"
std::string found_expected(std::string_view head, std::string_view found, std::string_view expected) {
    std::string out(head);
    out += found;
    out += ", expected ";
    out += expected;
    return out;
}

// "{head}{name}`"
std::string backticked(std::string_view head, std::string_view name) {
    std::string out(head);
    out += name;
    out += '`';
    return out;
}

}  // namespace

std::string quote_found_string(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out.push_back('"');
    std::size_t i = 0;
    while (i < value.size()) {
        // next_char moves i past the character, so its first byte is remembered for the copy
        // below.
        std::size_t start = i;
        char32_t c = next_char(value, i);
        switch (c) {
            case U'"': out += "\\\""; continue;
            case U'\\': out += "\\\\"; continue;
            case U'\t': out += "\\t"; continue;
            case U'\r': out += "\\r"; continue;
            case U'\n': out += "\\n"; continue;
            case U'\0': out += "\\0"; continue;
            default: break;
        }
        if (shown_escaped(c)) {
            out += "\\u{";
            append_hex(out, static_cast<std::uint32_t>(c));
            out += '}';
        } else {
            out.append(value.substr(start, i - start));
        }
    }
    out.push_back('"');
    return out;
}

std::string found_boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

// With both 64-bit overloads an argument of type int is ambiguous, so callers pass exactly
// std::uint64_t or std::int64_t, as the casts in found_value do.
std::string found_integer(std::uint64_t value) { return "integer `" + num::uint_text(value) + "`"; }

std::string found_integer(std::int64_t value) { return "integer `" + num::int_text(value) + "`"; }

std::string found_integer_text(std::string_view text) {
    std::string out = "integer `";
    out += text;
    out += '`';
    return out;
}

std::string found_float(double value) { return "floating point `" + num::float_text(value) + "`"; }

std::string found_string(std::string_view value) { return "string " + quote_found_string(value); }

std::string found_value(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return std::string(found_null);
        case Json::value_t::boolean: return found_boolean(value.get_ref<const Json::boolean_t&>());
        case Json::value_t::number_unsigned: return found_integer(static_cast<std::uint64_t>(value.get_ref<const Json::number_unsigned_t&>()));
        case Json::value_t::number_integer: return found_integer(static_cast<std::int64_t>(value.get_ref<const Json::number_integer_t&>()));
        case Json::value_t::number_float: return found_float(value.get_ref<const Json::number_float_t&>());
        // A binary value for which json_big_integer yields a text is an integer too large for the
        // number types, and its digits are shown unchanged.
        case Json::value_t::binary:
            if (const auto text = json_big_integer(value)) return found_integer_text(*text);
            return std::string(found_map);
        case Json::value_t::string: return found_string(value.get_ref<const Json::string_t&>());
        case Json::value_t::array: return std::string(found_sequence);
        case Json::value_t::object: return std::string(found_map);
        default: return std::string(found_map);  // binary and discarded never come from a reader
    }
}

std::string record_text(std::string_view record_name) {
    std::string out = "struct ";
    out += record_name;
    return out;
}

// For the name Job and a count of 10 this gives "struct Job with 10 elements", which fits as the
// expected text of invalid_length.
std::string record_array_text(std::string_view record_name, std::size_t member_count) {
    std::string out = record_text(record_name);
    out += " with ";
    num::append_uint(out, member_count);
    out += " elements";
    return out;
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return found_expected("invalid type: ", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return found_expected("invalid value: ", found, expected);
}

std::string invalid_length(std::uint64_t count, std::string_view expected) {
    return found_expected("invalid length ", num::uint_text(count), expected);
}

std::string missing_field(std::string_view name) { return backticked("missing field `", name); }

std::string duplicate_field(std::string_view name) { return backticked("duplicate field `", name); }

// The name is already inside the head, so the found part stays empty and ", expected " follows the
// closing backtick directly.
std::string unknown_field(std::string_view name, std::span<const std::string_view> names) {
    return found_expected(backticked("unknown field `", name), "", backtick_list(names));
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
    return found_expected(backticked("unknown variant `", name), "", backtick_list(names));
}

}  // namespace lw::mapping
