#include "workflow/retire_worker.hpp"

#include <array>
#include <utility>
#include <variant>

#include "client/job_operations.hpp"
#include "protocol/display_text.hpp"
#include "protocol/number_text.hpp"
#include "records/job_phase.hpp"
#include "records/records.hpp"
#include "workflow/write_ahead.hpp"

namespace lw {

namespace {

// A job step of the change: its name in texts, its key and the job its answer named.
struct JobStep {
    Words name;
    const std::optional<std::string>& key;
    const std::optional<std::string>& job_id;
};

std::array<JobStep, 4> job_steps(const WorkflowCache& c) {
    return {{{"focused check", c.submit_key, c.job_id},
             {"simulation preparation", c.prepare_key, c.prepare_job_id},
             {"canonical_gate", c.canonical.submit_key, c.canonical.job_id},
             {"paired_simulation", c.paired.submit_key, c.paired.job_id}}};
}

// The saved keys the record holds, for the confirmation text.
std::size_t saved_key_count(const WorkflowCache& c) {
    std::size_t n = 1;  // the creation key is always saved
    for (const auto* key : {&c.propose_key, &c.approve_key, &c.submit_key, &c.commit_key, &c.prepare_key,
                            &c.canonical.approve_key, &c.canonical.submit_key, &c.paired.approve_key, &c.paired.submit_key})
        n += key->has_value() ? 1 : 0;
    return n;
}

// Whether the job has ended: a finished state, or a service that definitively does not know
// it (nothing of it can still be running there). Any other failed read is its error.
Result<bool> job_ended(const ServiceClient& client, const std::string& job_id, std::optional<JobState>& state) {
    auto job = get_job(client, job_id);
    if (job) {
        state = job->state;
        return job_state_finished(job->state);
    }
    if (job.error().service && job.error().service->code == "not_found") return true;
    return std::move(job).error();
}

// What the press ends in: a refusal or failure text, the record to confirm, or the kept copy.
struct Asked {
    WorkflowCache record;
};
struct Retired {
    RetiredCopy kept;
};

using Ending = std::variant<Asked, Retired, UnreadableAsked>;

constexpr Words blocked = "Saved change retirement blocked: ";

// `said` holds the text of a refusal of the step's own that names a value: composed shown, it
// is shown as it is (the error's text would go through the display step once more).
Result<Ending> retire_steps(const ServiceClient& client, const std::optional<WorkflowCache>& confirmed,
                            const std::optional<CacheFileIdentity>& confirmed_unreadable, std::optional<Shown>& said) {
    auto file = open_stored_workflow_cache("no saved change to retire; Create candidate starts a new one");
    if (!file) {
        auto unreadable = retire_unreadable_record(std::move(file).error(), confirmed_unreadable);
        if (!unreadable) return std::move(unreadable).error();
        if (auto* kept = std::get_if<RetiredCopy>(&*unreadable)) return Ending{Retired{std::move(*kept)}};
        return Ending{std::get<UnreadableAsked>(std::move(*unreadable))};
    }
    const WorkflowCache& cache = *file->record;
    if (auto step = unresolved_job_step(cache))
        return step_refusal("acknowledgment unresolved for the saved " + *step +
                            " key: recover it first (Recovery → Recover saved keys)");
    bool finished = false;
    for (const JobStep& step : job_steps(cache)) {
        if (!step.job_id) continue;
        std::optional<JobState> state;
        auto ended = job_ended(client, *step.job_id, state);
        if (!ended) return std::move(ended).error();
        if (!*ended) {
            said = Shown(step.name) + " job " + display_value(*step.job_id) + " is still " +
                   Shown(job_phase_word(job_phase_of(*state))) + ": wait for it or cancel it first";
            return step_refusal(said->str());
        }
        // Ended in a state the service reported, not only forgotten.
        if (&step.job_id == &cache.paired.job_id) finished = state.has_value();
    }
    if (!finished && confirmed != cache) return Ending{Asked{cache}};
    auto kept = file->retire();
    if (!kept) return std::move(kept).error();
    return Ending{Retired{std::move(kept).value()}};
}

Shown confirmation_text(const WorkflowCache& cache) {
    return "Retire saved change sets aside " + shown_uint(saved_key_count(cache)) +
           " saved keys of an unfinished change; press it again to confirm (the record is kept beside the cache for "
           "investigation)";
}

}  // namespace

std::optional<std::string> unresolved_job_step(const WorkflowCache& cache) {
    for (const JobStep& step : job_steps(cache))
        if (step.key && !step.job_id && !job_key_refusal(cache, step.key, step.job_id)) return std::string(step.name.view());
    return std::nullopt;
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
    Shown text = "Saved change retired to " + display_value(name);
    // The rename is done: the record is in the kept copy, which the text names, not blocked.
    if (kept.unflushed)
        text += "; the cache folder's flush failed (" + error_text(*kept.unflushed) +
                "), so a crash before it reaches the disk may bring the record back as the saved change";
    return text + "; Create candidate starts a new change";
}

void retire_worker(RetireInputs in) {
    auto client = in.link.client();
    std::optional<Shown> said;
    auto done = client ? retire_steps(*client, in.confirmed, in.confirmed_unreadable, said) : Result<Ending>(client.error());
    if (in.link.current()) {
        if (!done) {
            in.link.post(msg::WorkflowStatus{Shown(blocked) + (said ? *said : error_text(done.error()))});
        } else if (auto* asked = std::get_if<Asked>(&*done)) {
            Shown text = confirmation_text(asked->record);
            in.link.post(msg::RetirementAsked{std::move(asked->record), std::move(text)});
        } else if (auto* unreadable = std::get_if<UnreadableAsked>(&*done)) {
            in.link.post(msg::RetirementAsked{WorkflowCache{}, std::move(unreadable->text), unreadable->file});
        } else {
            in.link.post(msg::WorkflowRetired{retired_text(std::get<Retired>(*done).kept)});
        }
    }
    in.mutation_busy.release();
}

}  // namespace lw
