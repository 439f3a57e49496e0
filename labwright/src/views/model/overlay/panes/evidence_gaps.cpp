/*
 * Turns one retained service result into text lines that say what it declares and where its proof
 * is missing or malformed. evidence_gap_lines writes two heading lines for any result, then picks
 * a line writer by the check that the result names; a check without a writer of its own gets the
 * scope and next-action lines. The writers append to the caller's vector, so the order of the
 * calls is the order of the lines. A list from the service is tested for presence, type and length
 * before its elements are read, and an unusable one becomes a line that says so.
 */
#include "views/model/overlay/panes/evidence_gaps.hpp"

#include "views/model/overlay/panes/json_text.hpp"
#include "core/visible_text.hpp"
#include "records/check_names.hpp"
#include "records/result_words.hpp"

namespace lw {
namespace {

constexpr Words next_inspect =
    "Next safe action: inspect the service result and declared artifact references before a reviewed attempt";

Shown scope_line(const Json& r) {
    return "Scope: " + shown_member_text(r, "scope") + " · behavior: " + shown_member_text(r, "behavioral_result");
}

void slice_preflight_lines(const Json& r, std::vector<Shown>& lines) {
    const Json* files = json_member(r, "missing_files");
    // The null test comes first because the other two dereference the pointer. An absent,
    // non-array or overlong list, such as one of 129 entries, gets its own wording, so that it
    // can't be taken for the empty array that reports no missing files.
    if (files == nullptr || !files->is_array() || files->size() > 128) {
        lines.emplace_back("Missing-file list unreported or malformed");
    } else if (files->empty()) {
        lines.emplace_back("Missing configured files: none reported");
    } else {
        // An entry that is not a string still gets its row, so the number of MISSING rows equals
        // the number of entries in the service's list.
        for (const Json& f : *files)
            lines.push_back("MISSING: " + (f.is_string() ? display_value(f.get_ref<const std::string&>())
                                                         : Shown("malformed file reference")));
    }
    lines.push_back(scope_line(r));
    lines.push_back("Sensor status: " + shown_nested_text(r, "sensor_slice", "status"));
    lines.emplace_back(next_inspect);
}

void paired_lines(const Json& r, std::vector<Shown>& lines) {
    const Json* observations = json_member(r, "observations");
    if (observations == nullptr || !observations->is_array() || observations->size() > 8) {
        lines.emplace_back("UNVERIFIED: paired observations absent or exceed eight-arm bound");
    } else {
        for (const Json& o : *observations) {
            // A malformed row is reported and skipped, so the rows after it still show.
            if (!o.is_object()) {
                lines.emplace_back("UNVERIFIED: malformed observation row");
                continue;
            }
            const Json* established = json_member(o, "established");
            // This word stands unless a JSON boolean replaces it: an absent member, a null or the
            // string "true" all stay "unreported" and are not read as established.
            Shown observed = "unreported";
            Shown suffix;
            if (established && established->is_boolean()) {
                if (established->get<bool>()) {
                    observed = "established";
                } else {
                    observed = "not established";
                    suffix = " · reason unreported in job result; inspect retained arm proof/verdict";
                }
            }
            lines.push_back(shown_member_text(o, "control") + " seed " + shown_member_text(o, "seed") + " · expected " +
                            shown_member_text(o, "expected_behavior") + " · observed " + observed + suffix);
        }
    }
    const Json* comparison = json_member(r, "frozen_comparison");
    // An absent key and an explicit null read differently: null says that there is no computed
    // comparison, while an absent key says nothing. The pointer test has to come before the tests
    // that dereference it.
    const Shown comparison_text = comparison == nullptr        ? Shown("unreported or malformed")
                                  : comparison->is_null()      ? Shown("null; no computed comparison")
                                  : comparison->is_object()    ? Shown("computed object; inspect original result")
                                                               : Shown("unreported or malformed");
    lines.push_back("Comparison: " + comparison_text);
    lines.push_back("Cleanup: " + shown_member_text(r, "cleanup_verified") + " · scope: " + shown_member_text(r, "scope"));
    lines.emplace_back(
        "Next safe action: inspect the declared failed arms and evidence hashes; a new reviewed run needs its own "
        "authority");
}

void focused_lines(const Json& r, std::vector<Shown>& lines) {
    lines.push_back(scope_line(r));
    lines.push_back("Focused check state: " + shown_nested_text(r, "check_state", "status") +
                    " · cleanup verified: " + shown_member_text(r, "cleanup_verified") +
                    " · reason: " + shown_member_text(r, "reason"));
    const Json* state = json_member(r, "check_state");
    const Json* cleanup = json_member(r, "cleanup_verified");
    // Both conditions need positive proof. A pass whose cleanup_verified is absent, null or the
    // string "true" still gets the UNVERIFIED line.
    const bool passed = state && result_value<Outcome>(*state, "status") == Outcome::Pass;
    const bool cleaned = cleanup && cleanup->is_boolean() && cleanup->get<bool>();
    if (!(passed && cleaned))
        lines.emplace_back(
            "UNVERIFIED: focused result lacks an explicit pass state or verified cleanup; no commit inference");
    lines.emplace_back(next_inspect);
}

}  // namespace

std::vector<Shown> evidence_gap_lines(const std::optional<Json>& result) {
    if (!result) return {"Select an existing service result to inspect evidence gaps"};
    const Json& r = *result;
    const Json* check_value = json_member(r, "check");
    // This text is for the heading alone; the writer is chosen by result_check below, so a check
    // it doesn't recognize is still named to the reader.
    const std::string check = check_value && check_value->is_string() ? check_value->get<std::string>() : "unreported";
    std::vector<Shown> lines;
    lines.push_back("SERVICE RESULT EVIDENCE GAPS · " + display_value(check) + " · job " + shown_member_text(r, "job_id"));
    lines.push_back("Observed outcome: " + shown_member_text(r, "outcome") + " · assurance " +
                    shown_member_text(r, "assurance"));
    const std::optional<Check> known = result_check(r);
    if (known == Check::SlicePreflight) {
        slice_preflight_lines(r, lines);
    } else if (known == Check::PairedSimulation) {
        paired_lines(r, lines);
    } else if (known == Check::FocusedCheck) {
        focused_lines(r, lines);
    } else {
        lines.push_back(scope_line(r));
        lines.emplace_back(next_inspect);
    }
    return lines;
}

}  // namespace lw
