// The texts of the window's own that name a way on, each composed with the longest values it
// can hold, and the controls it names.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/visible_text.hpp"
#include "core/workbench.hpp"
#include "views/model/overlay/panes/recovery_lines.hpp"
#include "views/model/overlay/status_lines.hpp"
#include "workflow/keyed_refusals.hpp"
#include "workflow/launchers.hpp"
#include "workflow/recovery_worker.hpp"
#include "workflow/retire_worker.hpp"
#include "workflow/simulation_workers.hpp"
#include "workflow/review_workers.hpp"
#include "workflow/unreadable_record.hpp"

namespace lw::test {
namespace {

// The anonymous namespace gives each source file that includes this header its own copy of these
// constants and functions, so several tests can include it without clashing at link time.
const std::string long_id(300, 'i');
// 72 characters: 8 of prefix, 56 of filler and 8 of a tail that differs from the filler, so the
// end of the key can be told from its middle.
const std::string long_key = "focused-" + std::string(56, 'k') + "tail1234";
// One unbroken word of 64 KB, with no space where a line could be broken. `long_words` below is
// the same size with spaces.
const std::string long_message(64 * 1024, 'm');
// Sized by the program's own limit, so the cases grow with it when the limit is changed.
const std::string long_code(max_kept_refusal_code_bytes, 'c');
// A message of 64 KB in words, as a service writes one.
const std::string long_words = [] {
    // Whole sentences of 31 bytes are added until the size reaches 65536: 2114 of them give 65534,
    // so one more is added and the text ends at 65565 bytes. It is never cut inside a word.
    std::string words;
    while (words.size() < 64 * 1024) words += "edit outside the declared file ";
    return words;
}();

// A record whose every keyed step has a key and no answer.
WorkflowCache all_keys() {
    // Fills in the keys and leaves the answers at their defaults, so every step here counts as
    // sent and unanswered. A new keyed step needs its key added here for the cases to cover it.
    WorkflowCache c;
    c.create_key = "candidate-" + long_id;
    c.propose_key = "proposal-" + long_id;
    c.approve_key = "approval-" + long_id;
    c.submit_key = long_key;
    c.commit_key = "commit-" + long_id;
    c.prepare_key = "simulation-prepare-" + long_id;
    c.canonical.approve_key = "simulation-approval-" + long_id;
    c.canonical.submit_key = "simulation-job-" + long_id;
    // The paired run has the same two steps as the canonical one. The "-2-" in its keys keeps them
    // distinct, as the long tail is the same in both.
    c.paired.approve_key = "simulation-approval-2-" + long_id;
    c.paired.submit_key = "simulation-job-2-" + long_id;
    return c;
}

// Returns a reference into `steps`, so the caller's list must outlive it; `cases` keeps one in a
// local for that reason. An unknown name throws, so a renamed step stops the test instead of
// composing a text from the wrong one.
const SavedStep& step_named(const SavedSteps& steps, std::string_view name) {
    for (const SavedStep& s : steps)
        if (s.name == name) return s;
    throw std::logic_error("no step " + std::string(name));
}

// The last value, false, makes the refusal final. The case of a refusal for now passes true there
// and is expected to lead back to the saved key.
ClientError refused_for_good(const std::string& code, const std::string& message) {
    return ClientError::refusal(ServiceError{code, message, false});
}

// The text of an unreadable record as a step meets it.
ClientError unreadable_record_error() {
    // mkdtemp writes the generated name over the six X's, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/lw-way-on-XXXXXX";
    if (!::mkdtemp(dir)) throw std::runtime_error("mkdtemp");
    const std::string path = std::string(dir) + "/labwright-workflow.json";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // Thousands of brackets are opened and none is closed, so the text is not valid JSON however
    // deep a reader is willing to go.
    const std::string text = "{\"broken\":" + std::string(5000, '[');
    // The descriptor is tested first, so nothing is written to -1. A short write counts as a
    // failure too, since the record would then not be the text meant here.
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) throw std::runtime_error("write");
    ::close(fd);
    // The record is loaded before the file is removed. The file has to go before its directory,
    // because rmdir takes only an empty one.
    auto loaded = load_workflow_record(path);
    ::unlink(path.c_str());
    ::rmdir(dir);
    // A record that did load has no error to return, so this check must come before `error()` is
    // called.
    if (loaded) throw std::runtime_error("the record read");
    return loaded.error();
}

// One text and the words that must survive in it. The entries in `controls` are not all button
// names: some are phrases such as "wait for the" or "bytes", matched as they stand in the text.
struct WayOnCase {
    const char* name;
    Shown text;
    std::vector<std::string> controls;  // each must show whole within the line
};

// Builds the texts with the program's own composing functions, so a changed wording reaches the
// cases by itself and only `controls` has to follow. Each call composes everything afresh, 64 KB
// messages and the temporary record included.
std::vector<WayOnCase> cases() {
    const WorkflowCache record = all_keys();
    const auto steps = saved_steps(record);
    WorkflowCache other = record;
    // The keys are the same but the candidate differs from the "cand-other-" id passed to
    // `not_on_view`. That call's result is dereferenced at once, so the two ids must stay
    // different for it to hold a text.
    other.candidate_id = "cand-" + long_id;
    // The third member must be set: the next line dereferences `refused_before` to name the step
    // at which Recover stops.
    const OpenJobKey open{"focused check", long_key, Words("paired_simulation approval")};
    const Shown why = "Recover stops at the " + Shown(*open.refused_before) + " the service refused for good";
    JobWatch unresolved;
    unresolved.phase = JobPhase::AcknowledgmentUnresolved;
    // A proposal whose record would leave no room for its refusal.
    WorkflowCache too_large = new_workflow_cache("slice", "s1", "e1", "candidate-1");
    // The same key is passed to `check_refusal_room` below, so the check is made for the proposal
    // this record holds.
    too_large.propose_key = "proposal-1";
    // The text must be large enough for `check_refusal_room` to fail, because the case takes
    // `error()` from it directly. If the room in a record grows, this size has to grow too.
    too_large.proposed_text = std::string(64000, 'x');
    // The way on depends on the code and the step. "stale_source" or an unknown code leads to
    // Retire saved change and Create candidate; "invalid_edit" and "reviewer_not_authorized" lead
    // to a changed entry and the same button again; a lost answer leads back to the saved key.
    // Where a case adds "; saved key retained" itself, the ending makes the line longer still.
    return {
        {"retire_question", retirement_question(record, open, why), {"Press Retire saved change again"}},
        {"retire_question_ended_by_a_reconnect", Shown(retirement_asks_again), {"Press Retire saved change"}},
        {"another_window_changed_it", *not_on_view(other, "cand-other-" + long_id), {"Retire saved change", "Recover saved keys"}},
        {"job_running_after_a_restart",
         still_running_refusal(step_named(steps, "simulation preparation"), long_id, JobState::Running, true),
         {"Recover saved keys", "Cancel owned job"}},
        {"job_running_where_the_workspace_moved",
         still_running_refusal(step_named(steps, "simulation preparation"), long_id, JobState::Running, false), {"wait for the"}},
        {"recover_shows_a_kept_refusal",
         recovery_blocked_text(refused_for_good(long_code, long_message), true, Shown(retire_then_create)),
         {"Retire saved change", "Create candidate"}},
        {"create_candidate_after_a_refusal_for_good", candidate_failure_text(refused_for_good("stale_source", long_message)),
         {"Retire saved change", "Create candidate"}},
        {"unreadable_record_met_by_recover", recovery_blocked_text(unreadable_record_error(), true),
         {"Retire saved change", "Create candidate"}},
        {"focused_check_refused_with_its_key_saved",
         focused_check_ack_text("refused", refused_for_good(long_code, long_message), SavedKey::saved),
         {"Retire saved change", "Create candidate"}},
        {"focused_check_refused_for_now_with_its_key_saved",
         focused_check_ack_text("refused", ClientError::refusal({long_code, long_message, true}), SavedKey::saved),
         {"inspect or recover the saved key before another submission"}},
        {"focused_check_refused_for_its_image", focused_check_ack_text("refused", refused_for_good("worker_image_unavailable", long_message), SavedKey::saved),
         {"restore the exact reviewed image locally, then Run focused check again"}},
        {"proposal_too_large_to_keep_its_refusal",
         keyed_failure_text("Proposal blocked or unresolved: ", KeyedStep::Proposal,
                            check_refusal_room(too_large, "proposal-1").error()),
         {"change the edit, then Propose edit again", "bytes"}},
        {"commit_refused_for_good",
         keyed_failure_text("Candidate commit blocked or unresolved: ", KeyedStep::Commit, refused_for_good("stale_source", long_message)) +
             "; saved key retained",
         {"Retire saved change", "Create candidate"}},
        {"focused_check_answer_lost_with_its_key_saved",
         focused_check_ack_text("acknowledgment unresolved", ClientError::make(ErrorKind::connection_reset, long_message), SavedKey::saved),
         {"inspect or recover the saved key before another submission"}},
        {"simulation_submission_refused_with_its_key_saved",
         simulation_submission_failure_text("paired_simulation ", KeyedStep::PairedRun, "refused",
                                            refused_for_good(long_code, long_message), SavedKey::saved),
         {"Retire saved change", "Create candidate"}},
        {"simulation_submission_unresolved_with_its_key_saved",
         simulation_submission_failure_text("paired_simulation ", KeyedStep::PairedRun, "acknowledgment unresolved",
                                            ClientError::make(ErrorKind::connection_reset, long_message), SavedKey::saved),
         {"inspect or recover the saved key"}},
        {"retired_with_a_failed_flush",
         retired_text(RetiredCopy{"/cache/labwright-workflow.retired-" + std::string(20, '9') + ".json",
                                  ClientError::make(ErrorKind::other, long_message)}),
         {"Create candidate"}},
        // The steps that take input, at each kind of refusal, under their longest heads.
        {"proposal_refused_for_a_mend", keyed_failure_text("Proposal blocked or unresolved: ", KeyedStep::Proposal,
                                                            refused_for_good("invalid_edit", long_words)),
         {"change the edit, then Propose edit again"}},
        {"patch_approval_refused_for_a_mend", keyed_failure_text("Approval blocked or unresolved: ", KeyedStep::PatchApproval,
                                                                  refused_for_good("reviewer_not_authorized", long_words)),
         {"enter another reviewer, then Approve exact patch again"}},
        {"canonical_approval_refused_for_a_mend",
         keyed_failure_text("canonical_gate approval blocked or unresolved: ", KeyedStep::CanonicalApproval,
                            refused_for_good("reviewer_not_authorized", long_words)) + "; saved key retained",
         {"enter another reviewer, then Approve canonical again"}},
        {"paired_approval_refused_for_a_mend",
         keyed_failure_text("paired_simulation approval blocked or unresolved: ", KeyedStep::PairedApproval,
                            refused_for_good("reviewer_not_authorized", long_words)) + "; saved key retained",
         {"enter another reviewer, then Approve paired run again"}},
        {"paired_approval_refused_for_good",
         keyed_failure_text("paired_simulation approval blocked or unresolved: ", KeyedStep::PairedApproval,
                            refused_for_good(long_code, long_words)) + "; saved key retained",
         {"Retire saved change", "Create candidate"}},
        {"paired_approval_pending_with_another_reviewer",
         keyed_failure_text("paired_simulation approval blocked or unresolved: ", KeyedStep::PairedApproval,
                            pending_request_refusal("the saved request has another reviewer or rationale")) +
             "; saved key retained",
         {"Recover saved keys", "Retire saved change", "Create candidate"}},
        {"proposal_pending_with_another_text",
         keyed_failure_text("Proposal blocked or unresolved: ", KeyedStep::Proposal,
                            pending_request_refusal("a different proposal is already pending")),
         {"Recover saved keys", "Retire saved change", "Create candidate"}},
        {"paired_approval_answered_with_another_reviewer",
         keyed_failure_text("paired_simulation approval blocked or unresolved: ", KeyedStep::PairedApproval,
                            answered_request_refusal("to approve with another reviewer or rationale", "this plan holds approval ",
                                                     long_id)) + "; saved key retained",
         {"Retire saved change", "Create candidate"}},
        {"proposal_answered_with_another_text",
         keyed_failure_text("Proposal blocked or unresolved: ", KeyedStep::Proposal,
                            answered_request_refusal("to propose another edit", "this candidate holds proposal ", long_id)),
         {"Retire saved change", "Create candidate"}},
        {"recover_stops_at_a_mendable_refusal",
         recovery_blocked_text(refused_for_good("reviewer_not_authorized", long_words), true,
                               refusal_way_on(KeyedStep::PairedApproval, RefusalKind::Mendable)),
         {"enter another reviewer, then Approve paired run again"}},
        {"candidate_over_a_change_of_another_source",
         candidate_failure_text(bound_elsewhere_refusal()), {"Retire saved change", "Create candidate"}},
        {"acknowledgment_unresolved",
         active_job_refusal(unresolved, "wait", "before " + display_value(long_id)), {"Recover saved keys"}},
    };
}

}  // namespace
}  // namespace lw::test
