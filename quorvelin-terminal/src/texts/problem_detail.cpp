/*
 * Builds the plain text that the inspector shows for one problem object. A problem reported by the
 * launch gets a short layout and returns early; a backend finding goes on through the QoS table,
 * the explanation, the fix, the verify command, the next steps, the detector text and the
 * documentation. Strings read directly from the object pass through sanitize_display_text, and
 * other values are formatted by value_text.
 */
#include "texts/problem_detail.hpp"

#include <algorithm>
#include <vector>

#include "model/sanitize.hpp"
#include "model/value_text.hpp"
#include "model/collectors.hpp"
#include "texts/problems.hpp"
#include "texts/text_util.hpp"

namespace qv {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The rows follow the publisher profile's keys, so a policy that only the subscriber has gets no
// row. The publisher's name is cut to a width of 20 in a cell of 22, which keeps a gap before the
// next column.
void append_qos_table(std::string& out, const json& detail) {
    const json& pub_profile = json_at(detail, "publisher_profile");
    const json& sub_profile = json_at(detail, "subscriber_profile");
    const std::vector<std::string> mismatched = collect_policy_texts(json_at(detail, "policies"));
    const std::vector<std::string> unresolved = value_texts(json_member(detail, "unresolved_policies"));
    out += "\nQOS PROFILES\n";
    out += pad_right("policy", 18);
    out += pad_right(fit_to_width(value_text(json_member(detail, "publisher")), 20), 22);
    out += "   ";
    out += fit_to_width(value_text(json_member(detail, "subscriber")), 24);
    out += '\n';
    for (const auto& [key, value] : pub_profile.items()) {
        const std::string name = sanitize_display_text(key);
        out += pad_right(name, 18);
        out += pad_right(value_text(value), 22);
        // The lookup uses the raw key, not the sanitized name. A mismatch wins over an unresolved
        // policy, and the mark with the two spaces after it takes the place of the header line's
        // three blanks.
        out += contains(mismatched, key) ? "✕" : contains(unresolved, key) ? "?" : " ";
        out += "  ";
        out += value_text(json_member(sub_profile, key));
        out += '\n';
    }
}

}  // namespace

std::string problem_detail_text(const json& problem) {
    std::string out;
    const std::string* title = json_string_member(problem, "title");
    out += title ? sanitize_display_text(*title) : std::string("Problem");
    out += '\n';
    if (problem_source(problem) == ProblemSource::Launch) {
        const std::string* text = json_string_member(problem, "text");
        out += "Severity: " + value_text(json_member(problem, "severity")) +
               " · Evidence: " + value_text(json_member(problem, "evidence")) + "\n\nEVIDENCE TEXT\n";
        out += text ? sanitize_display_text(*text) : std::string();
        out += "\n\nNEXT STEPS\nL opens the retained launch log.\nLog patterns are a summary; the log is the evidence.\n";
        return out;
    }
    out += "Severity: " + value_text(json_member(problem, "severity")) +
           " · Check: " + value_text(json_member(problem, "detector")) +
           " · Evidence: one graph snapshot of the current capture\nLikely cause, not proof.\n";
    const json& detail = json_at(problem, "detail");
    if (json_at(detail, "publisher_profile").is_object()) append_qos_table(out, detail);
    // A member that is absent or no string leaves out its heading too; an empty string still
    // prints the heading.
    auto section = [&](std::string_view member, std::string_view heading) {
        if (const std::string* s = json_string_member(problem, member)) {
            out += heading;
            out += sanitize_display_text(*s);
            out += '\n';
        }
    };
    section("explanation", "\nWHY IT MATTERS\n");
    section("fix", "\nLIKELY FIX\n");
    out += "\nVERIFY COMMAND · y copies\n" + value_text(json_member(problem, "verify")) + "\n";
    if (const std::string* target = json_string_member(problem, "target")) {
        out += "\nNEXT STEPS\nEnter opens " + sanitize_display_text(*target) + " · Backspace returns here\n";
    }
    section("finding", "\nDETECTOR TEXT\n");
    const std::string* doc = json_string_member(problem, "doc_url");
    if (doc && !doc->empty()) out += "\nDOCUMENTATION\n" + sanitize_display_text(*doc) + "\n";
    return out;
}

}  // namespace qv
