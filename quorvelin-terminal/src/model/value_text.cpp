/*
 * Converts JSON values to text for display, for comparison and for identity. Display text goes
 * through sanitize_display_text, while id_text and frame_name_of return strings unchanged. The
 * append_ helpers write into a caller's string, so json_to_text can build a long document in one
 * buffer as it recurses. The palette, status and presence functions build on these forms to rank
 * labels, count items and draw a strip.
 */
#include "model/value_text.hpp"

#include <algorithm>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"

namespace qv {

namespace {

constexpr unsigned kJsonTextDepthLimit = 16;

// Compact JSON text; invalid UTF-8 inside is written as U+FFFD rather than failing.
std::string compact_json(const json& v) {
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

void append_indent(std::string& out, unsigned depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

// Looks at direct elements only. json_to_text uses the answer to choose between a nested block and
// one comma-separated line.
bool holds_container(const json& array) {
    for (const auto& e : array) {
        if (e.is_array() || e.is_object()) return true;
    }
    return false;
}

void append_member_label(std::string& out, const std::string& key) {
    const std::size_t start = out.size();
    out += sanitize_display_text(key);
    // Starts at the label's own first byte, so underscores in text already in the buffer stay.
    for (std::size_t i = start; i < out.size(); ++i) {
        if (out[i] == '_') out[i] = ' ';
    }
}

// Line feeds as "↵" and tabs as spaces: a value keeps to one line.
void append_string_value_text(std::string& out, std::string_view text) {
    const std::string s = sanitize_display_text(text);
    // Marks the start of the run not yet copied: for "a", tab, "b" the loop appends "a" and a
    // space, and the append after it adds "b".
    std::size_t from = 0;
    for (std::size_t at = 0; at < s.size(); ++at) {
        if (s[at] != '\n' && s[at] != '\t') continue;
        out.append(s, from, at - from);
        out += s[at] == '\n' ? "\xE2\x86\xB5" : " ";  // ↵
        from = at + 1;
    }
    out.append(s, from);
}

// value_text(v) appended to `out`: the texts of long documents are written value by value.
void append_value_text(std::string& out, const json& v) {
    switch (v.type()) {
        case json::value_t::null: out += "unknown"; return;
        case json::value_t::string: append_string_value_text(out, v.get_ref<const std::string&>()); return;
        // Integers and booleans as their JSON text, without a serializer each.
        case json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return;
        case json::value_t::number_integer: append_int(out, v.get<std::int64_t>()); return;
        case json::value_t::number_unsigned: append_uint(out, v.get<std::uint64_t>()); return;
        // Floating-point numbers, arrays and objects end up here.
        default: out += sanitize_display_text(compact_json(v)); return;
    }
}

void append_joined_values(std::string& out, const json& array) {
    bool first = true;
    for (const auto& e : array) {
        if (!first) out += ", ";
        first = false;
        append_value_text(out, e);
    }
}

}  // namespace

std::string value_text(const json& v) {
    std::string out;
    append_value_text(out, v);
    return out;
}

std::string string_value_text(std::string_view s) {
    std::string out = sanitize_display_text(s);
    // Text with neither character is finished after one pass; otherwise the original is processed
    // again with the replacements.
    if (std::none_of(out.begin(), out.end(), [](char c) { return c == '\n' || c == '\t'; })) return out;
    std::string lines;
    append_string_value_text(lines, s);
    return lines;
}

std::string value_text(const json* v) { return v ? value_text(*v) : std::string("unknown"); }

std::string match_form(std::string_view text) {
    // Text that displays unchanged needs only ASCII lower-casing; other text takes its display
    // form first, so hidden characters are replaced before the case is folded.
    if (displays_as_is(text)) return ascii_lowercase(text);
    return unicode_lowercase(string_value_text(text));
}

std::string id_text(const json* v) {
    // A null id and the string "unknown" give the same id.
    if (!v || v->is_null()) return "unknown";
    if (v->is_string()) return v->get_ref<const std::string&>();
    return compact_json(*v);
}

std::vector<std::string> value_texts(const json& v) {
    std::vector<std::string> out;
    if (!v.is_array()) return out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(value_text(e));
    return out;
}

std::vector<std::string> value_texts(const json* v) {
    return v ? value_texts(*v) : std::vector<std::string>{};
}

void json_to_text(const json& v, unsigned depth, std::string& out) {
    // Depth 16 is still written; a container at depth 17 is replaced by this one line, which also
    // bounds the recursion.
    if (depth > kJsonTextDepthLimit) {
        out += "\xE2\x80\xA6 deeper fields available in raw view\n";
        return;
    }
    if (v.is_array()) {
        for (const auto& e : v) {
            append_indent(out, depth);
            // An object element gets a bullet line with its members indented below; an array
            // inside an array stays on the bullet's line as compact JSON.
            if (e.is_object()) {
                out += "\xE2\x80\xA2\n";  // •
                json_to_text(e, depth + 1, out);
            } else {
                out += "\xE2\x80\xA2 ";
                append_value_text(out, e);
                out += '\n';
            }
        }
        return;
    }
    if (v.is_object()) {
        for (const auto& [key, member] : v.items()) {
            append_indent(out, depth);
            append_member_label(out, key);
            // For {"a":{"b":1},"c":[1,2]} the output is "a", then "b: 1" indented by two spaces,
            // then "c: 1, 2". An empty object leaves just its label, an empty array its label and
            // a colon.
            if (member.is_object() || (member.is_array() && holds_container(member))) {
                out += '\n';
                json_to_text(member, depth + 1, out);
            } else if (member.is_array()) {
                out += ": ";
                append_joined_values(out, member);
                out += '\n';
            } else {
                out += ": ";
                append_value_text(out, member);
                out += '\n';
            }
        }
        return;
    }
    // The recursive calls pass only objects and arrays, so this serves a scalar handed in by an
    // outside caller.
    append_indent(out, depth);
    append_value_text(out, v);
    out += '\n';
}

std::string json_to_text(const json& v) {
    std::string out;
    json_to_text(v, 0, out);
    return out;
}

std::string raw_view_text(const json& v) {
    try {
        // This dump uses the default error handler, which throws on invalid UTF-8, unlike
        // compact_json, which replaces it.
        return sanitize_display_text(v.dump(2));
    } catch (const json::exception&) {
        return std::string();
    }
}

std::optional<std::string> frame_name_of(const json& element) {
    if (const std::string* frame = json_string_member(element, "frame")) return *frame;
    if (element.is_string()) return element.get_ref<const std::string&>();
    return std::nullopt;
}

std::optional<unsigned> palette_match_level(std::string_view label, std::string_view query) {
    // Only the label is converted; the query must already be in match form or its capitals will
    // not match.
    return palette_form_match_level(match_form(label), query);
}

std::optional<unsigned> palette_form_match_level(std::string_view l, std::string_view query) {
    // For "/arm/state", the query "/arm" gives 0 as a prefix, "sta" gives 1 as a prefix of the
    // part after the last slash, and "rm" gives 2 as a match elsewhere. An empty query gives 0 for
    // every label.
    if (query.empty() || l.starts_with(query)) return 0u;
    const auto slash = l.rfind('/');
    const std::string_view tail = slash == std::string_view::npos ? l : l.substr(slash + 1);
    if (tail.starts_with(query)) return 1u;
    if (l.find(query) != std::string_view::npos) return 2u;
    return std::nullopt;
}

std::size_t count_by_status(const json& items, const std::vector<std::string_view>& statuses) {
    if (!items.is_array()) return 0;
    std::size_t n = 0;
    for (const auto& item : items) {
        // A missing status reads as "unknown" and can be counted under that word. Entries in the
        // list must be lower-case to match.
        const std::string status = ascii_lowercase(value_text(json_member(item, "status")));
        for (std::string_view s : statuses) {
            if (status == s) {
                ++n;
                // Stops at the first match, so a status repeated in the list does not count an
                // item twice.
                break;
            }
        }
    }
    return n;
}

std::string presence_strip(const json& bins, std::size_t columns) {
    const std::size_t n = bins.is_array() ? bins.size() : 0;
    std::string out;
    if (columns == 0) return out;
    for (std::size_t c = 0; c < columns; ++c) {
        // Column c covers bins from c*n/columns up to (c+1)*n/columns. Five bins in two columns
        // split into 0-1 and 2-4.
        const std::size_t from = c * n / columns;
        std::size_t to = (c + 1) * n / columns;
        // With more columns than bins a range can be empty, so it is widened to one bin: two bins
        // in four columns are each drawn twice.
        if (to < from + 1) to = from + 1;
        // Matters when there are no bins: the widened range shrinks back to nothing, so no element
        // is read and the column shows a dot.
        if (to > n) to = n;
        bool any = false;
        for (std::size_t i = from; i < to; ++i) {
            const auto value = json_number(&bins[i]);
            if (value && *value != 0.0) {
                any = true;
                break;
            }
        }
        out += any ? "\xE2\x96\x88" : "\xC2\xB7";
    }
    return out;
}

}  // namespace qv
