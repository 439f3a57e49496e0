/*
 * Lays out a paired run's attempts as text and computes the state of the controls around them.
 * paired_summary_lines builds the table, taking each attempt from one array and its observed
 * outcome from another; paired_arm_lines puts the selected arm's evidence above that table;
 * paired_arm_model adds the buttons, the position and the range of the evidence lines. The
 * selected attempt is counted from 0 in the pane state and from 1 in the texts. The evidence range
 * depends on the exact order in which paired_arm_lines pushes its lines, so the two must change
 * together.
 */
#include "views/model/overlay/panes/paired_arm.hpp"

#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"
#include "views/model/overlay/panes/json_text.hpp"
#include "core/visible_text.hpp"
#include "records/check_names.hpp"
#include "views/model/fixed_controls.hpp"

namespace lw {
namespace {

// Every value of the service is isolated on its own (display_value), so that right-to-left
// text in it cannot reorder the row around it: the index, the seed and the columns keep their
// places in the left-to-right row.

// Left-aligned in a field of `width` characters, then one space; longer values push on.
void append_cell(Shown& out, std::string_view value, std::size_t width) {
    // Padding is measured on the displayed text, not on its bytes, so multi-byte characters don't
    // shift the columns. A value of width 3 in a field of 27 gets 24 spaces and then the
    // separating one.
    const Shown shown = display_value(value);
    out += shown;
    for (std::size_t chars = shown_width(shown.str()); chars < width; ++chars) out += " ";
    out += " ";
}


std::string valid_text(const Json& attempt) {
    const Json* canonical = json_member(attempt, "canonical");
    // A missing "canonical" and a missing "valid" inside it both end as "unreported"; a value that
    // is present but not a boolean is "malformed".
    const Json* valid = canonical ? json_member(*canonical, "valid") : nullptr;
    if (valid == nullptr) return "unreported";
    if (valid->is_boolean()) return valid->get<bool>() ? "true" : "false";
    return "malformed";
}

}  // namespace

std::vector<Shown> paired_summary_lines(const Json& result) {
    if (result_check(result) != Check::PairedSimulation)
        return {"No paired simulation result selected"};
    const Json* attempts = json_member(result, "attempts");
    if (attempts == nullptr || !attempts->is_array()) return {"Attempt list unreported"};
    // Eight attempts pass and nine are refused whole, rather than cut to a table that looks
    // complete.
    if (attempts->size() >= 9) return {"Attempt list malformed or exceeds eight-arm limit"};

    std::vector<Shown> lines;
    // Room for two heading lines and three lines per attempt: 8 attempts make 26 lines.
    lines.reserve(2 + 3 * attempts->size());
    lines.push_back("PAIRED · " + shown_member_text(result, "outcome") + " · comparison " +
                    shown_member_text(result, "frozen_comparison") + " · cleanup " +
                    shown_member_text(result, "cleanup_verified") + " · clock metrics unreported in job result");
    lines.emplace_back(
        "ARM                         SEED  SOURCE       PLAN         VALID    OBSERVED  CLOCK GAP / CRITERION  FAILURE");
    const Json* observations = json_member(result, "observations");
    // The plan belongs to the result, not to an attempt, so it is read once and repeated in every
    // row.
    const std::string plan = fixed_width_cell(json_member_text(result, "plan_ref"));
    std::size_t n = 0;
    for (const Json& e : *attempts) {
        ++n;
        const Json* a_member = json_member(e, "attempt");
        // A JSON null stands in for a missing "attempt" member, so that the row is still built. It
        // is declared before the reference that may bind to it and lives as long as the loop body
        // that uses it.
        const Json null_attempt;
        const Json& a = a_member ? *a_member : null_attempt;
        const std::string control = json_member_text(e, "control");
        const std::string seed = json_member_text(e, "seed");
        const Json* observation = nullptr;
        if (observations && observations->is_array()) {
            for (const Json& o : *observations) {
                // The two arrays are joined by the texts of control and seed, not by position, and
                // the first match wins. Comparing texts also means that two absent seeds, both
                // "unreported", count as equal.
                if (json_member_text(o, "control") == control && json_member_text(o, "seed") == seed) {
                    observation = &o;
                    break;
                }
            }
        }
        Shown row;
        if (n < 10) row += " ";
        row += shown_uint(n);
        row += ". ";
        append_cell(row, control, 27);
        append_cell(row, seed, 5);
        append_cell(row, fixed_width_cell(json_member_text(a, "source_commit")), 12);
        append_cell(row, plan, 12);
        append_cell(row, valid_text(a), 8);
        append_cell(row, observation ? json_member_text(*observation, "established") : "unreported", 9);
        append_cell(row, "unreported", 14);
        // The last column is not padded, so a long reason pushes nothing out of place.
        row += shown_nested_text(a, "canonical", "reason");
        lines.push_back(std::move(row));
        lines.push_back("    gate exit " + shown_member_text(a, "gate_exit_code") + " · attempt " + shown_member_text(e, "outcome") +
                        " · cleanup " + shown_member_text(e, "cleanup_verified") + " · proof " +
                        shown_reference_text(a, "proof_path") + " · SHA " + shown_member_text(a, "proof_sha256"));
        lines.push_back("    log " + shown_reference_text(e, "log_path") + " · ownership " + shown_reference_text(e, "ownership_path") +
                        " · MCAP " + shown_reference_text(e, "mcap_path"));
    }
    return lines;
}

std::size_t attempt_count(const std::optional<Json>& result) {
    if (!result) return 0;
    const Json* attempts = json_member(*result, "attempts");
    if (attempts == nullptr || !attempts->is_array()) return 0;
    // This caps the count for the controls: 12 declared attempts count as 8.
    return attempts->size() < 8 ? attempts->size() : 8;
}

std::vector<Shown> paired_arm_lines(const JobWatch& job, const PaneState& panes) {
    std::vector<Shown> table = job.selected_result ? paired_summary_lines(*job.selected_result)
                                                   : std::vector<Shown>{"Select a service paired job to inspect its arms"};
    if (panes.arm_evidence_lines.empty()) return table;
    std::vector<Shown> lines;
    // The extra three are the heading, the blank line and the separator between evidence and
    // table.
    lines.reserve(panes.arm_evidence_lines.size() + 3 + table.size());
    lines.push_back("SELECTED ARM " + shown_uint(panes.selected_attempt + 1) + " · " +
                    Shown(artifact_kind_word(panes.arm_artifact_kind)) + " evidence · service job " +
                    display_value(job.current_job_id.value_or("unreported")));
    for (const Shown& line : panes.arm_evidence_lines) lines.push_back(line);
    lines.emplace_back();
    lines.emplace_back("── Declared service attempts follow ──");
    for (Shown& line : table) lines.push_back(std::move(line));
    return lines;
}

PairedArmModel paired_arm_model(const JobWatch& job, const PaneState& panes) {
    PairedArmModel m;
    const std::size_t count = attempt_count(job.selected_result);
    m.previous = {control_id(FixedControl::ArmPrevious), "Previous arm", panes.selected_attempt != 0};
    // With 4 attempts and index 1 selected this reads "Arm 2 / 4"; without attempts it reads "Arm
    // 0 / 0", whatever the index.
    m.position = "Arm " + shown_uint(count == 0 ? 0 : panes.selected_attempt + 1) + " / " + shown_uint(count);
    // Adding 1 to the index, rather than subtracting 1 from the count, avoids unsigned wraparound
    // when the count is 0.
    m.next = {control_id(FixedControl::ArmNext), "Next arm", panes.selected_attempt + 1 < count};
    m.artifacts = {{control_id(FixedControl::ArmProof), "Proof (verify hash)", count != 0},
                   {control_id(FixedControl::ArmVerdict), "Scenario verdict · unverified", count != 0},
                   {control_id(FixedControl::ArmLog), "Log excerpt · unverified", count != 0},
                   {control_id(FixedControl::ArmNextChunk), "More bytes", panes.arm_evidence_offset.has_value()}};
    m.lines = paired_arm_lines(job, panes);
    // Under the "SELECTED ARM" heading, when there is evidence.
    if (!panes.arm_evidence_lines.empty()) {
        m.evidence_from = 1;
        m.evidence_to = 1 + panes.arm_evidence_lines.size();
    }
    return m;
}

}  // namespace lw
