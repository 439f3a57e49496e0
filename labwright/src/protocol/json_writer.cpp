/*
 * Turns a JSON value into text in two layouts that share one set of string and scalar writers. The
 * container writers recurse through objects and arrays, hand everything else to write_scalar, and
 * pass an error text straight up as a plain pointer. They append to the caller's string as they
 * go, so a failure can leave half a value behind; the public append functions cut that off again
 * and turn the text into an invalid_data error. The functions that return a string fill a fresh
 * one through these.
 */
#include "protocol/json_writer.hpp"

#include <cmath>

#include "protocol/json_bytes.hpp"
#include "protocol/json_reader.hpp"
#include "protocol/number_text.hpp"

namespace lw {

namespace {

constexpr const char* bad_utf8_text = "invalid UTF-8 in JSON string";

// The writers return nullptr on success, else the error text.
const char* write_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    out += '"';
    // run marks the first byte not yet copied. Plain bytes and valid multi-byte sequences just
    // move p on, and the whole stretch is copied in one append when an escape or the end comes.
    // For a"b that means a, then the escaped quote, then b.
    const unsigned char* run = p;
    while (p < end) {
        if (!json_string_bytes.special[*p]) {
            ++p;
            continue;
        }
        const unsigned char c = *p;
        if (c >= 0x80) {
            const std::size_t n = utf8::sequence_length(p, end);
            if (n == 0) return bad_utf8_text;
            // Steps over the continuation bytes as well, since sequence_length would refuse one of
            // them as the start of a character.
            p += n;
            continue;
        }
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out.append(esc, 6);
            }
        }
        ++p;
        run = p;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    out += '"';
    return nullptr;
}

const char* write_scalar(std::string& out, const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: out += "null"; return nullptr;
        case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return nullptr;
        case Json::value_t::number_unsigned: num::append_uint(out, v.get<std::uint64_t>()); return nullptr;
        case Json::value_t::number_integer: num::append_int(out, v.get<std::int64_t>()); return nullptr;
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            if (std::isfinite(d)) {
                num::append_float(out, d);
            } else {
                // JSON has no spelling for NaN or infinity, and append_float would write them as
                // bare words.
                out += "null";
            }
            return nullptr;
        }
        case Json::value_t::string: return write_string(out, *v.get_ptr<const Json::string_t*>());
        case Json::value_t::binary:
            // An integer past 64 bits, kept as the text it came in.
            if (const auto text = json_big_integer(v)) {
                // Goes out without quotes, so it stays a number and keeps its digits.
                out += *text;
                return nullptr;
            }
            // A binary value that is not such an integer has no JSON form and fails the whole
            // write.
            return "unsupported JSON value";
        default: return "unsupported JSON value";  // containers are written by the callers
    }
}

const char* write_compact(std::string& out, const Json& v) {
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : *v.get_ptr<const Json::object_t*>()) {
            if (!first) out += ',';
            first = false;
            if (const char* e = write_string(out, name)) return e;
            out += ':';
            if (const char* e = write_compact(out, member)) return e;
        }
        out += '}';
        return nullptr;
    }
    if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : *v.get_ptr<const Json::array_t*>()) {
            if (!first) out += ',';
            first = false;
            if (const char* e = write_compact(out, element)) return e;
        }
        out += ']';
        return nullptr;
    }
    return write_scalar(out, v);
}

// The break comes before the line it opens, so none follows the last line. Level 2 gives LF and
// four spaces.
void indent(std::string& out, std::size_t level) {
    out += '\n';
    out.append(level * 2, ' ');
}

// level belongs to the line the value starts on, so children go one level deeper and the closing
// bracket returns to level. With {"a":[1]} at level 0, "a" gets two spaces, 1 gets four and ] gets
// two.
const char* write_indented(std::string& out, const Json& v, std::size_t level) {
    if (v.is_object()) {
        const auto& obj = *v.get_ptr<const Json::object_t*>();
        // Without this case the closing brace would land on a line of its own.
        if (obj.empty()) {
            out += "{}";
            return nullptr;
        }
        out += '{';
        bool first = true;
        for (const auto& [name, member] : obj) {
            if (!first) out += ',';
            first = false;
            indent(out, level + 1);
            if (const char* e = write_string(out, name)) return e;
            out += ": ";
            if (const char* e = write_indented(out, member, level + 1)) return e;
        }
        indent(out, level);
        out += '}';
        return nullptr;
    }
    if (v.is_array()) {
        const auto& arr = *v.get_ptr<const Json::array_t*>();
        if (arr.empty()) {
            out += "[]";
            return nullptr;
        }
        out += '[';
        bool first = true;
        for (const auto& element : arr) {
            if (!first) out += ',';
            first = false;
            indent(out, level + 1);
            if (const char* e = write_indented(out, element, level + 1)) return e;
        }
        indent(out, level);
        out += ']';
        return nullptr;
    }
    return write_scalar(out, v);
}

}  // namespace

// What out held before the call survives a failure, because the text is cut back to mark.
Result<void> append_compact_json(std::string& out, const Json& value) {
    const std::size_t mark = out.size();
    if (const char* e = write_compact(out, value)) {
        out.resize(mark);
        return invalid_data(e);
    }
    return {};
}

Result<std::string> write_compact_json(const Json& value) {
    std::string out;
    out.reserve(128);
    auto r = append_compact_json(out, value);
    if (!r) return std::move(r).error();
    return out;
}

Result<void> append_indented_json(std::string& out, const Json& value, std::size_t level) {
    const std::size_t mark = out.size();
    if (const char* e = write_indented(out, value, level)) {
        out.resize(mark);
        return invalid_data(e);
    }
    return {};
}

Result<std::string> write_indented_json(const Json& value) {
    std::string out;
    auto r = append_indented_json(out, value, 0);
    if (!r) return std::move(r).error();
    return out;
}

}  // namespace lw
