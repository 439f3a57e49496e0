/*
 * Turns a job result's JSON into the short texts, gap lines and lane choice that the views show.
 * Members are looked up by name and their type is checked before use, so an absent or wrongly
 * typed one becomes a default word, a gap line or no answer. result_summary picks a title and one
 * line first, then appends gaps in a fixed order, some for particular checks alone; check_of and
 * job_outcome_label read the same result independently. Service words pass through humanize and
 * display_value before they join a Shown text.
 */
#include "core/result_texts.hpp"

#include <array>

#include "protocol/display_text.hpp"
#include "core/case_mapping.hpp"
#include "protocol/utf8.hpp"
#include "protocol/number_text.hpp"
#include "records/records.hpp"
#include "records/check_names.hpp"
#include "records/result_words.hpp"

namespace lw {

std::string humanize(std::string_view code) {
    // An empty code reads the same as the "unreported" word that result_summary puts in for a
    // missing member.
    if (code.empty()) return "Unreported";
    std::string spaced(code);
    for (char& c : spaced)
        if (c == '_') c = ' ';
    return utf8::upper_first(spaced);
}

std::string compact_text(std::string_view text, std::size_t max_chars) {
    // Line breaks stay: the display step shows them as markers, as every one-line place does.
    const std::string_view head = utf8::first_chars(text, max_chars);
    // Equal byte sizes mean nothing was cut, so a text of exactly max_chars keeps its form. A cut
    // text ends up one character longer than the limit: 180 characters plus the "…".
    if (head.size() == text.size()) return std::string(text);
    std::string out(head);
    out += "…";
    return out;
}

// The four phases listed count as active whatever job_phase_active says of them; the rest,
// Unavailable among them, are left to it.
bool is_active_status(JobPhase phase) {
    switch (phase) {
    case JobPhase::Submitting:
    case JobPhase::Reconnecting:
    case JobPhase::CancelRequested:
    case JobPhase::AcknowledgmentUnresolved:
        return true;
    default:
        return job_phase_active(phase);
    }
}

std::optional<std::string> member_text(const Json& result, std::string_view name) {
    const Json* value = json_member(result, name);
    // An empty string counts as present, so a caller's value_or default does not replace it.
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

namespace {

// Strict on purpose of evidence: a missing member, the string "true" or the number 1 all count as
// not established. The type test must precede get<bool>, which throws on another type.
bool is_established(const Json& observation) {
    if (!observation.is_object()) return false;
    const auto it = observation.find("established");
    return it != observation.end() && it->is_boolean() && it->get<bool>();
}

// The top-level word wins; the one nested in the checker's result is the fallback.
std::optional<ServiceWord<Behavior>> behavior_of(const Json& result) {
    if (auto b = result_word<Behavior>(result, "behavioral_result")) return b;
    if (!result.is_object()) return std::nullopt;
    static const Json::json_pointer nested("/check_state/checker_result/behavioral_result");
    // at() throws on a path that does not resolve, so contains() has to come first.
    if (!result.contains(nested)) return std::nullopt;
    const Json& v = result.at(nested);
    if (!v.is_string()) return std::nullopt;
    return ServiceWord<Behavior>(v.get<std::string>());
}

void missing_files_gap(const Json& result, std::vector<Shown>& gaps) {
    const Json* files = json_member(result, "missing_files");
    // The list may hold up to 128 entries, all strings; 129 entries, or one number among the
    // names, makes the whole list malformed. An empty list is well formed and adds no gap, while
    // three names give "3 configured file(s) missing."
    bool well_formed = files && files->is_array() && files->size() <= 128;
    if (well_formed)
        for (const Json& f : *files)
            if (!f.is_string()) well_formed = false;
    if (!well_formed) {
        gaps.emplace_back("Configured-file evidence is missing or malformed.");
    } else if (!files->empty()) {
        gaps.push_back(shown_uint(files->size()) + " configured file(s) missing.");
    }
}

// Adds at most two gaps: one about the observations, one about the frozen comparison. The second
// test runs whatever the first found, so nine observations with no comparison give both lines.
void paired_gaps(const Json& result, std::vector<Shown>& gaps) {
    const Json* obs = json_member(result, "observations");
    if (!obs || !obs->is_array()) {
        gaps.emplace_back("Paired observations were not reported or malformed.");
    } else if (obs->empty() || obs->size() > 8) {
        gaps.emplace_back("Paired observations are empty or exceed the eight-arm bound.");
    } else {
        for (const Json& o : *obs) {
            if (!is_established(o)) {
                // One line stands for all unestablished observations, hence the break.
                gaps.emplace_back("One or more paired observations are not established.");
                break;
            }
        }
    }
    const Json* frozen = json_member(result, "frozen_comparison");
    if (!frozen || !frozen->is_object()) gaps.emplace_back("Computed frozen comparison is missing or malformed.");
}

}  // namespace

ResultSummary result_summary(const std::optional<Json>& result) {
    // Covers an absent result alone. A JSON value that is present but not an object goes on below,
    // where its words fall back to "unreported".
    if (!result) {
        return {"No result yet", "Run a service task or inspect a saved job to see its reported outcome.",
                {"No service result is available to assess."}};
    }
    const Json& r = *result;
    const std::string check = member_text(r, "check").value_or("unreported");
    const std::string outcome = member_text(r, "outcome").value_or("unreported");
    const std::optional<ServiceWord<Behavior>> behavior = behavior_of(r);
    const std::optional<Check> known = result_check(r);
    const bool focused = known == Check::FocusedCheck;

    ResultSummary s;
    s.title = display_value(humanize(check)) + " · " + display_value(humanize(outcome));
    // The line shows the strongest statement at hand: a reported behavior first, then the fixed
    // text for a focused check, and the assurance word when neither applies.
    if (behavior && behavior->value() == Behavior::NotRun) {
        s.line = "Behavior not tested";
    } else if (behavior) {
        s.line = "Behavior: " + display_value(humanize(behavior->text()));
    } else if (focused) {
        s.line = "Static software check; sensor behavior not established";
    } else {
        s.line = "Assurance: " + display_value(humanize(member_text(r, "assurance").value_or("unreported")));
    }

    // Compares with the default set above, so a service that sends the word "unreported" itself
    // gets the same gap.
    if (outcome == "unreported") s.gaps.emplace_back("Outcome was not reported.");
    if (!behavior) {
        s.gaps.push_back(focused ? Shown("Sensor behavior was not established by this software check.")
                                 : Shown("Behavior was not reported by this result."));
    } else if (behavior->value() == Behavior::NotRun) {
        s.gaps.emplace_back("Behavior was explicitly not tested.");
    }
    if (known == Check::SlicePreflight) missing_files_gap(r, s.gaps);
    // An explicit false is a gap for every check; an absent or non-boolean value is one for a
    // focused check alone.
    const Json* cleanup = json_member(r, "cleanup_verified");
    if (cleanup && cleanup->is_boolean()) {
        if (!cleanup->get<bool>()) s.gaps.emplace_back("Cleanup was not verified.");
    } else if (focused) {
        s.gaps.emplace_back("Cleanup verification was not reported.");
    }
    if (known == Check::PairedSimulation) paired_gaps(r, s.gaps);
    // Keeps the rule that gaps is never empty. It must stay after every other gap test, or this
    // line could stand beside a real gap.
    if (s.gaps.empty())
        s.gaps.emplace_back("No gap detected in the reported summary; inspect retained evidence for acceptance.");
    return s;
}

std::optional<DockLane> check_of(const Json& result) {
    const std::optional<Check> check = result_check(result);
    if (!check) return std::nullopt;
    // Without a default label, a compiler's switch warning can point out a Check added later; the
    // return after the switch covers values outside the list.
    switch (*check) {
    case Check::SlicePreflight: return DockLane::SlicePreflight;
    case Check::FocusedCheck: return DockLane::ReviewedChange;
    case Check::CanonicalGate:
    case Check::PairedSimulation: return DockLane::SimulationEvidence;
    case Check::SimulationPrepare: return std::nullopt;
    }
    return std::nullopt;
}

// For example, outcome "timed_out" with no check and no reason gives "Service job · Timed out".
Shown job_outcome_label(const Json& result, std::string_view fallback) {
    const auto check = member_text(result, "check");
    const auto outcome = member_text(result, "outcome");
    Shown label = display_value(humanize(check ? std::string_view(*check) : std::string_view("service job")));
    label += " · ";
    label += display_value(humanize(outcome ? std::string_view(*outcome) : fallback));
    const Json* reason = json_member(result, "worker_reason");
    // "reason" is consulted when "worker_reason" is absent; one that is present but not a string
    // stays chosen, and the label then ends without a reason.
    if (!reason) reason = json_member(result, "reason");
    if (reason && reason->is_string()) {
        label += " · ";
        // Shortened before display_value, so the 180 characters count the service's text and not
        // the markers added for display.
        label += display_value(compact_text(reason->get_ref<const std::string&>(), 180));
    }
    return label;
}

}  // namespace lw
