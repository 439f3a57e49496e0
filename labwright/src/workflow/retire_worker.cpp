#include "workflow/retire_worker.hpp"

#include <utility>
#include <variant>

#include "client/job_operations.hpp"
#include "protocol/display_text.hpp"
#include "protocol/number_text.hpp"
#include "records/job_phase.hpp"
#include "records/records.hpp"
#include "records/refusal_code.hpp"
#include "workflow/write_ahead.hpp"

namespace lw {

namespace {

// The saved keys the record holds, for the question.
std::size_t saved_key_count(const WorkflowCache& c) {
    std::size_t n = 0;
    for (const SavedStep& step : saved_steps(c)) n += step.key ? 1 : 0;
    return n;
}

Shown saved_keys_text(std::size_t n) { return shown_uint(n) + (n == 1 ? Shown(" saved key") : Shown(" saved keys")); }

// Whether the job has ended: a finished state, or a service that definitively does not know
// it (nothing of it can still be running there). Any other failed read is its error.
Result<bool> job_ended(const ServiceClient& client, const std::string& job_id, std::optional<JobState>& state) {
    auto job = get_job(client, job_id);
    if (job) {
        state = job->state;
        return job_state_finished(job->state);
    }
    if (refused_with(job.error(), RefusalCode::NotFound)) return true;
    return std::move(job).error();
}

// What the press ends in: the record to confirm and the question, the kept copy, or the text of
// a record that is not the one the window shows.
struct Asked {
    WorkflowCache record;
    Shown question;
};
struct Retired {
    RetiredCopy kept;
};
struct NotOnView {
    Shown text;
};

using Ending = std::variant<Asked, Retired, NotOnView, UnreadableAsked>;

constexpr Words blocked = "Saved change retirement blocked: ";

}  // namespace

// Each text below puts its way on first, within the workflow status line's first 150
// characters whatever the values (ids and keys of any length, the longest step name), and its
// why after it; the Recovery pane shows the whole text.

// The refusal of a record that another window changed since this one showed its change: the
// window lets go of what it showed, so the next press asks about the saved change itself.
std::optional<Shown> not_on_view(const WorkflowCache& cache, const std::optional<std::string>& on_view) {
    if (!on_view || cache.candidate_id == on_view) return std::nullopt;
    const Shown saved = cache.candidate_id ? "candidate " + display_value(*cache.candidate_id) : Shown("a change without a candidate yet");
    const Shown shown = display_value(*on_view);
    return Shown(blocked) +
           "press Retire saved change again to set the saved change aside, or Recover saved keys to show it first; "
           "the saved change is " + saved + ", not candidate " + shown +
           " on view (another window changed it), and this window no longer shows candidate " + shown;
}

Shown short_key(const std::string& key) {
    constexpr std::size_t kept = 8;
    if (key.size() <= kept + 1) return display_value(key);
    std::size_t from = key.size() - kept;
    // Never inside a character: back to the start of the one the cut falls in.
    while (from > 0 && (static_cast<unsigned char>(key[from]) & 0xC0) == 0x80) --from;
    return "…" + display_value(key.substr(from));
}

// The question of the first press. A key without an answer that no recovery can replay is
// named, with why, since the service may have acted on it.
Shown retirement_question(const WorkflowCache& cache, const std::optional<OpenJobKey>& open, const Shown& why) {
    Shown text = "Press Retire saved change again to confirm: it sets aside " + saved_keys_text(saved_key_count(cache)) +
                 " of an unfinished change, kept beside the cache for investigation";
    if (open)
        text += "; among them the " + Shown(open->step) + " key " + short_key(open->key) +
                ", whose answer is unknown and that no recovery can replay (" + why +
                "): the service may have acted on it, and the kept record keeps it";
    return text;
}

// The refusal of a job of the change that still runs, with what works from here: following it
// through a recovery, which brings Cancel owned job, where a recovery gets that far.
Shown still_running_refusal(const SavedStep& step, const std::string& job_id, JobState state, bool recovery_follows) {
    const Shown way_on = recovery_follows
                             ? "wait for the " + Shown(step.name) + " job, or Recover saved keys to follow it here and Cancel owned job"
                             : "wait for the " + Shown(step.name) +
                                   " job to end (the workspace moved on, so no recovery follows it here to cancel it)";
    return Shown(blocked) + way_on + "; job " + display_value(job_id) + " is still " + Shown(job_phase_word(job_phase_of(state)));
}

namespace {

// `said` holds the text of a refusal of the step's own that names a value: composed shown, it
// is shown as it is (the error's text would go through the display step once more).
Result<Ending> retire_steps(const ServiceClient& client, const RetireInputs& in, std::optional<Shown>& said) {
    auto file = open_stored_workflow_cache("no saved change to retire; Create candidate starts a new one");
    if (!file) {
        auto unreadable = retire_unreadable_record(std::move(file).error(), in.confirmed_unreadable);
        if (!unreadable) return std::move(unreadable).error();
        if (auto* kept = std::get_if<RetiredCopy>(&*unreadable)) return Ending{Retired{std::move(*kept)}};
        return Ending{std::get<UnreadableAsked>(std::move(*unreadable))};
    }
    const WorkflowCache& cache = *file->record;
    if (auto text = not_on_view(cache, in.candidate_on_view)) return Ending{NotOnView{std::move(*text)}};

    // Asked of the service once, and only where a text depends on it.
    std::optional<bool> reaches;
    auto recovery_reaches = [&]() -> Result<bool> {
        if (!reaches) {
            auto opened = open_workspace(client);
            if (!opened) return std::move(opened).error();
            reaches = recovery_reaches_keys(cache, in.identity, *opened);
        }
        return *reaches;
    };

    const std::optional<OpenJobKey> open = open_job_key(cache);
    Shown why;
    if (open && open->refused_before) {
        why = "Recover stops at the " + Shown(*open->refused_before) + " the service refused for good";
    } else if (open) {
        auto replayable = recovery_reaches();
        if (!replayable) return std::move(replayable).error();
        if (*replayable)
            return step_refusal("acknowledgment unresolved for the saved " + std::string(open->step.view()) +
                                " key: recover it first (Recovery → Recover saved keys)");
        why = "the workspace moved on since it was saved";
    }

    bool finished = false;
    for (const SavedStep& step : saved_steps(cache)) {
        if (!step.job || !*step.answer) continue;
        std::optional<JobState> state;
        auto ended = job_ended(client, **step.answer, state);
        if (!ended) return std::move(ended).error();
        if (!*ended) {
            auto follows = recovery_reaches();
            if (!follows) return std::move(follows).error();
            said = still_running_refusal(step, **step.answer, *state, *follows);
            return step_refusal(said->str());
        }
        // Ended in a state the service reported, not only forgotten.
        if (step.answer == &cache.paired.job_id) finished = state.has_value();
    }
    if (!finished && in.confirmed != cache) return Ending{Asked{cache, retirement_question(cache, open, why)}};
    auto kept = file->retire();
    if (!kept) return std::move(kept).error();
    return Ending{Retired{std::move(kept).value()}};
}

}  // namespace

std::optional<OpenJobKey> open_job_key(const WorkflowCache& cache) {
    std::optional<Words> refused_before;
    for (const SavedStep& step : saved_steps(cache)) {
        if (!step.key) continue;
        if (kept_refusal(cache, step)) {
            if (!refused_before) refused_before = step.name;
            continue;
        }
        if (step.job && !*step.answer) return OpenJobKey{step.name, *step.key, refused_before};
    }
    return std::nullopt;
}

bool recovery_reaches_keys(const WorkflowCache& cache, const Workspace& view, const Workspace& service) {
    const Workspace saved{cache.context_id, cache.source_hash, cache.environment_hash, "", ""};
    return same_identity(saved, view) && same_identity(saved, service);
}

bool change_finished(const ServiceClient& client, const WorkflowCache& cache) {
    if (!cache.paired.job_id) return false;
    std::optional<JobState> state;
    auto ended = job_ended(client, *cache.paired.job_id, state);
    return ended && *ended && state.has_value();
}

Shown retired_text(const RetiredCopy& kept) {
    const std::size_t slash = kept.path.rfind('/');
    const std::string name = slash == std::string::npos ? kept.path : kept.path.substr(slash + 1);
    Shown text = "Saved change retired to " + display_value(name) + "; Create candidate starts a new change";
    // The rename is done: the record is in the kept copy, which the text names, not blocked.
    // The way on comes before the flush's error, whose text may be long.
    if (kept.unflushed)
        text += "; the cache folder's flush failed (" + error_text(*kept.unflushed) +
                "), so a crash before it reaches the disk may bring the record back as the saved change";
    return text;
}

void retire_worker(RetireInputs in) {
    auto client = in.link.client();
    std::optional<Shown> said;
    auto done = client ? retire_steps(*client, in, said) : Result<Ending>(client.error());
    if (in.link.current()) {
        if (!done) {
            in.link.post(msg::WorkflowStatus{said ? *said : Shown(blocked) + error_text(done.error())});
        } else if (auto* asked = std::get_if<Asked>(&*done)) {
            in.link.post(msg::RetirementAsked{std::move(asked->record), std::move(asked->question)});
        } else if (auto* elsewhere = std::get_if<NotOnView>(&*done)) {
            in.link.post(msg::ViewedChangeSuperseded{std::move(elsewhere->text)});
        } else if (auto* unreadable = std::get_if<UnreadableAsked>(&*done)) {
            in.link.post(msg::RetirementAsked{WorkflowCache{}, std::move(unreadable->text), unreadable->file});
        } else {
            in.link.post(msg::WorkflowRetired{retired_text(std::get<Retired>(*done).kept)});
        }
    }
    in.mutation_busy.release();
}

}  // namespace lw
