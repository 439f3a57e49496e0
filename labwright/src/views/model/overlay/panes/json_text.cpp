/*
 * Reduces a JSON member to one line of text by a single ladder of type tests, with a fixed word
 * for what can't be shown. The plain readers return raw strings, which callers can compare or cut;
 * the shown_ readers pass the same text through display_value, so they belong at the point where a
 * row is composed.
 */
#include "views/model/overlay/panes/json_text.hpp"

#include "protocol/utf8.hpp"
#include "protocol/json_writer.hpp"
#include "core/visible_text.hpp"

namespace lw {
namespace {

// A scalar or container as the readers show it; `empty_string` is what "" reads as.
std::string value_text(const Json* v, std::string_view empty_string) {
    // Absence is tested first, since the later tests dereference the pointer.
    if (v == nullptr) return "unreported";
    if (v->is_null()) return "null";
    if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
    if (json_is_number(*v)) {
        auto text = write_compact_json(*v);
        return text ? *text : std::string("malformed");
    }
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        return s.empty() ? std::string(empty_string) : s;
    }
    return "malformed";
}

}  // namespace

std::string json_member_text(const Json& value, std::string_view key) {
    return value_text(json_member(value, key), "malformed");
}

std::string nested_member_text(const Json& value, std::string_view key1, std::string_view key2) {
    const Json* outer = json_member(value, key1);
    // A missing outer member and a missing inner one both read "unreported".
    return value_text(outer ? json_member(*outer, key2) : nullptr, "");
}

std::string reference_text(const Json& value, std::string_view key) {
    const Json* v = json_member(value, key);
    if (v == nullptr) return "unreported";
    if (v->is_null()) return "null";
    if (!v->is_string()) return "malformed";
    // An empty reference is returned as it is, unlike in json_member_text. The limit counts bytes:
    // 1,024 pass and 1,025 do not.
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() > 1024) return "malformed (overlong reference)";
    return s;
}

std::string fixed_width_cell(std::string_view text) { return std::string(utf8::first_chars(text, 12)); }

Shown shown_member_text(const Json& value, std::string_view key) {
    return display_value(json_member_text(value, key));
}

Shown shown_nested_text(const Json& value, std::string_view key1, std::string_view key2) {
    return display_value(nested_member_text(value, key1, key2));
}

Shown shown_reference_text(const Json& value, std::string_view key) {
    return display_value(reference_text(value, key));
}

}  // namespace lw
