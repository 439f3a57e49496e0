#include "workflow/preflight_workers.hpp"

#include "protocol/display_text.hpp"
#include "client/cache_files.hpp"
#include "client/job_operations.hpp"
#include "client/pending.hpp"
#include "records/refusal_code.hpp"
#include "workflow/write_ahead.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace {

bool same_identity_of(const Pending& p, const Workspace& ws) {
    return p.context_id == ws.context_id && p.source_hash == ws.source_hash &&
           p.environment_hash == ws.environment_hash;
}

// A failure after which the request may or may not have reached the service.
bool transport_uncertain(ErrorKind kind) {
    return kind == ErrorKind::connection_reset || kind == ErrorKind::broken_pipe || kind == ErrorKind::timed_out ||
           kind == ErrorKind::unexpected_eof;
}

// The end of a failure text where no readable record holds a key: "No key was saved, so
// nothing was submitted." or "The pending cache holds no usable saved key, so nothing was
// submitted."
Shown nothing_submitted(SavedKey key) {
    if (key == SavedKey::unusable) return "The pending cache holds no usable saved key, so nothing was submitted.";
    return "No key was saved, so nothing was submitted.";
}

// The pending cache's key for a failure text: as this run learnt it, or as the file holds it.
SavedKey pending_key(const StepKey& key) { return key.now(pending_key_on_disk); }

// A record without job whose request can never be sent (saved by a version that saved before
// it checked): it never reached the service, so it may be replaced.
bool never_sendable(const Pending& p) { return !p.job_id && !check_preflight_sendable(p); }

// The saved record's job is one the service says it does not know (not_found, not retryable).
// Its key may still be known there, so no new key may follow until the saved request has been
// sent again with it.
bool job_unknown(const ClientError& error) {
    return refused_with(error, RefusalCode::NotFound) && !error.service->retryable;
}

// "read of saved job {id} refused by service ({code}): {message}": what a refusal of the saved
// job's job.get refused is that read, never a submission.
Shown saved_job_read_refused(const std::string& job_id, const ServiceError& refusal, bool begins_line = false) {
    return (begins_line ? Shown("Read") : Shown("read")) + " of saved job " + display_value(job_id) + " refused by service (" + display_value(refusal.code) +
           "): " + display_value(refusal.message);
}

constexpr Words resolve_way_on = "Resolve prior (U) sends the saved request again with its saved key";

// The way on after that refusal: the same step again once the service allows, for a refusal it
// calls retryable; Resolve prior for a job it does not know.
Shown saved_job_way_on(const ServiceError& refusal, const Shown& again) {
    if (refusal.retryable) return again + " when the service allows";
    if (RefusalWord(refusal.code).value() == RefusalCode::NotFound) return resolve_way_on;
    return "the saved key and job are kept; review and resolve the saved attempt before a new key";
}

constexpr Words replace_unsendable_text =
    "the saved submission's request is too large to send, so it never reached the service; submit again (P) or "
    "start a new reviewed attempt (N) to replace it";

// A step's own refusal that names values: its text is composed shown (`said`), since the error's
// text goes through the display step where it is shown, and a shown text would be marked again.
ClientError shown_refusal(std::optional<Shown>& said, Shown text) {
    said = std::move(text);
    return step_refusal(said->str());
}

// How a failure's error reads in its line: the step's own shown refusal, or the error.
Shown failure_words(const ClientError& error, const std::optional<Shown>& said) { return said ? *said : error_text(error); }

// The failure of a submission; `read_of` names the saved job when what failed was its read.
void submit_failed(const PreflightInputs& in, const ClientError& error, SavedKey key,
                   const std::optional<std::string>& read_of, const std::optional<Shown>& said) {
    in.mutation_busy.release();
    if (!in.link.current()) return;
    if (read_of && error.is_refusal()) {
        // Nothing was sent: the view's phase and the text say so, not that a submission was refused.
        const Shown text = saved_job_read_refused(*read_of, *error.service, true);
        in.link.post(msg::JobPhase{JobPhase::Blocked});
        in.link.post(msg::StatusLine{text + ". Nothing was submitted; " +
                                     saved_job_way_on(*error.service, "submit again (P)") + "."});
        return;
    }
    const bool saved = key == SavedKey::saved;
    if (error.is_refusal()) {
        in.link.post(msg::JobPhase{JobPhase::Refused});
        in.link.post(msg::StatusLine{"Submission refused by service (" + display_value(error.service->code) + "): " +
                                     display_value(error.service->message) + ". " +
                                     (saved ? Shown("Review and resolve the saved attempt before a new key.") : nothing_submitted(key))});
        return;
    }
    in.link.post(msg::JobPhase{transport_uncertain(error.kind) ? JobPhase::Unresolved : JobPhase::Blocked});
    in.link.post(msg::StatusLine{"Submission or local precondition unresolved: " + failure_words(error, said) + ". " +
                                 (saved ? Shown("If the request may have reached the service, retry with the stored key and "
                                                "unchanged approval.")
                                        : nothing_submitted(key))});
}

// Steps 1 to 7 of the submission; the job id it recorded. `key` follows what the cache file
// holds from its load on: a loaded record's key, none once a finished or never sendable one is
// set aside, the new key once saved. `read_of` is set while the saved record's job is read.
Result<std::string> submit_steps(PreflightInputs& in, ServiceClient& client, StepKey& key,
                                 std::optional<std::string>& read_of, std::optional<Shown>& said) {
    auto path = pending_cache_path();
    if (!path) return std::move(path).error();
    auto opened = open_workspace(client);
    if (!opened) return std::move(opened).error();
    const Workspace& ws = *opened;
    if (!same_identity(ws, in.identity))
        return step_refusal("workspace changed since connect; reconnect, review identity and approval, then submit");

    auto file = open_pending_cache(*path, WhenMissing::create);
    if (!file) return std::move(file).error();
    std::optional<Pending> loaded = std::move(file->record);
    key.loaded(loaded.has_value());
    if (loaded && never_sendable(*loaded)) {
        loaded.reset();  // nothing at the service holds its key: a new one follows
        key.on_disk = SavedKey::none;
    }
    if (loaded && (!same_identity_of(*loaded, ws) || loaded->approval_ref != in.approval_ref))
        return step_refusal(
            "prior submission has different source, environment, context or approval; resolve its saved key/job "
            "before starting a reviewed attempt");
    if (loaded && loaded->job_id) {
        read_of = loaded->job_id;
        auto job = get_job(client, *loaded->job_id);
        if (!job) return std::move(job).error();
        read_of.reset();
        if (!job_state_finished(job->state))
            return shown_refusal(said, "prior job " + display_value(*loaded->job_id) + " is still active; reconnect to inspect it");
        loaded.reset();  // finished: a new key follows
        key.on_disk = SavedKey::none;
    }
    file->record = prepare_pending(ws, in.approval_ref, std::move(loaded));
    if (auto sendable = check_preflight_sendable(*file->record); !sendable) return std::move(sendable).error();
    if (auto saved = file->save(); !saved) {
        // A save that failed after its rename holds the new key all the same: only the file
        // tells whether it does.
        key.on_disk = key_on_disk<Pending>(*path, &load_pending, [&](const Pending& p) {
            return p.idempotency_key == file->record->idempotency_key;
        });
        return std::move(saved).error();
    }
    key.saved();
    Pending& pending = *file->record;
    return send_and_store(
        *file, pending.idempotency_key, [&](const std::string&) { return submit_preflight(client, pending); },
        [&](const std::string& job_id) -> Result<void> {
            pending.job_id = job_id;
            return {};
        });
}

}  // namespace

bool is_definitive_stale_refusal(const std::optional<std::string>& code) {
    return code && is_stale_refusal(RefusalWord(*code));
}

void preflight_submit_worker(PreflightInputs in) {
    auto client = in.link.client();
    StepKey key;
    std::optional<std::string> read_of;
    std::optional<Shown> said;
    auto job_id = client ? submit_steps(in, *client, key, read_of, said) : Result<std::string>(client.error());
    if (!job_id) return submit_failed(in, job_id.error(), pending_key(key), read_of, said);
    if (!in.link.advance_generation()) return in.mutation_busy.release();
    in.mutation_busy.release();
    in.link.post(msg::JobView{*job_id, JobPhase::Accepted, Ownership::CheckingService, false, std::string(check_name(Check::SlicePreflight))});
    // The job answers an earlier failure's advice: the status line says what holds now.
    in.link.post(msg::StatusLine{"Reviewed preflight submitted as job " + display_value(*job_id)});
    in.link.follow_job(*client, *job_id);
}

namespace {

// Where a resolution failed, for its text: the read of the saved job, or the request sent again
// once the service said it does not know that job.
struct ResolveStage {
    std::optional<std::string> reading;  // the saved job while its job.get is under way
    std::optional<std::string> unknown;  // the saved job the service does not know
};

// A resolution's answer: the job, and whether it came of sending the saved request again.
struct Resolved {
    std::string job_id;
    std::optional<std::string> unknown;
};

Result<Resolved> resolve_steps(ServiceClient& client, StepKey& key, ResolveStage& stage) {
    auto path = pending_cache_path();
    if (!path) return std::move(path).error();
    auto file = open_pending_cache(*path);
    if (!file) return std::move(file).error();
    key.loaded(file->record.has_value());
    if (!file->record) return step_refusal("no stored submission to resolve");
    Pending& pending = *file->record;
    if (never_sendable(pending)) return step_refusal(std::string(replace_unsendable_text.view()));
    if (pending.job_id) {
        stage.reading = pending.job_id;
        auto job = get_job(client, *pending.job_id);
        if (job) return Resolved{job->id, std::nullopt};
        if (!job_unknown(job.error())) return std::move(job).error();
        // The service does not know the job, but may still know the key it was made under: the
        // saved request goes again with that key, which such a service answers with the first
        // job, and any other with the job it makes now. No new key is made while it may be known.
        stage.reading.reset();
        stage.unknown = pending.job_id;
    }
    auto job_id = send_and_store(
        *file, pending.idempotency_key, [&](const std::string&) { return submit_preflight(client, pending); },
        [&](const std::string& id) -> Result<void> {
            pending.job_id = id;
            pending.definitive_refusal.reset();
            return {};
        });
    if (!job_id) {
        // A refusal for good is kept, so that a new reviewed attempt may follow it. The key's
        // answer is that refusal: the job it once made is no longer its answer.
        const ClientError& error = job_id.error();
        if (const auto word = refusal_word(error); word && is_stale_refusal(*word)) {
            pending.definitive_refusal = error.service->code;
            pending.job_id.reset();
            if (auto saved = file->save(); !saved) return std::move(saved).error();
        }
        return std::move(job_id).error();
    }
    return Resolved{std::move(job_id).value(), stage.unknown};
}

// A failed resolution's status line.
Shown resolve_failed_text(const ClientError& error, const ResolveStage& stage, SavedKey on_disk) {
    if (stage.reading && error.is_refusal())
        return "Prior submission resolution: " + saved_job_read_refused(*stage.reading, *error.service) +
               ". Nothing was sent; " + saved_job_way_on(*error.service, "resolve again") + ".";
    Shown text = "Prior submission resolution: ";
    if (stage.unknown)
        text += "saved job " + display_value(*stage.unknown) +
                " is unknown to the service; sending its saved request again with its saved key failed: ";
    text += error_text(error) + ". ";
    return text + (on_disk == SavedKey::saved ? Shown("A definitive stale refusal permits a new reviewed attempt; transport "
                                                      "uncertainty keeps the original key.")
                                              : nothing_submitted(on_disk));
}

}  // namespace

void resolve_prior_worker(ResolvePriorInputs in) {
    auto client = in.link.client();
    StepKey key;
    ResolveStage stage;
    Result<Resolved> resolved = client ? resolve_steps(*client, key, stage) : Result<Resolved>(client.error());
    if (!resolved) {
        in.mutation_busy.release();
        if (in.link.current())
            in.link.post(msg::StatusLine{resolve_failed_text(resolved.error(), stage, pending_key(key))});
        return;
    }
    if (!in.link.advance_generation()) return in.mutation_busy.release();
    in.mutation_busy.release();
    const std::string& job_id = resolved->job_id;
    if (resolved->unknown)
        in.link.post(msg::StatusLine{"Saved job " + display_value(*resolved->unknown) +
                                     " is unknown to the service; its saved request, sent again with its saved key, "
                                     "resolved to job " +
                                     display_value(job_id)});
    else
        in.link.post(msg::StatusLine{"Prior submission resolved to job " + display_value(job_id)});
    in.link.follow_job(*client, job_id);
}

namespace {

Result<void> new_attempt_steps(const PreflightInputs& in, ServiceClient& client, std::optional<Shown>& said) {
    auto opened = open_workspace(client);
    if (!opened) return std::move(opened).error();
    if (!same_identity(*opened, in.identity))
        return step_refusal("workspace changed; reconnect and review before a new attempt");
    auto path = pending_cache_path();
    if (!path) return std::move(path).error();
    auto file = open_pending_cache(*path, WhenMissing::create);
    if (!file) return std::move(file).error();
    if (file->record) {
        const Pending& loaded = *file->record;
        if (!loaded.job_id) {
            if (!is_definitive_stale_refusal(loaded.definitive_refusal) && !never_sendable(loaded))
                return step_refusal(
                    "previous submission acknowledgment is unknown; use Resolve prior submission before starting a "
                    "new attempt");
        } else {
            auto job = get_job(client, *loaded.job_id);
            if (!job && job.error().is_refusal()) {
                const ServiceError& refusal = *job.error().service;
                Shown text = saved_job_read_refused(*loaded.job_id, refusal) + ". ";
                if (job_unknown(job.error()))
                    text += "Its key may still be known to the service, so no new key is made: " + Shown(resolve_way_on);
                else
                    text += "Nothing was changed; " + saved_job_way_on(refusal, "try again");
                return shown_refusal(said, std::move(text));
            }
            if (!job) return std::move(job).error();
            if (!job_state_finished(job->state))
                return shown_refusal(said, "previous job " + display_value(*loaded.job_id) + " is still active; new attempt blocked");
        }
    }
    file->record = prepare_pending(*opened, in.approval_ref, std::nullopt);
    return file->save();
}

}  // namespace

void new_attempt_worker(PreflightInputs in) {
    auto client = in.link.client();
    std::optional<Shown> said;
    Result<void> done = client ? new_attempt_steps(in, *client, said) : Result<void>(client.error());
    if (in.link.current()) {
        if (done)
            in.link.post(msg::StatusLine{"New reviewed attempt prepared with a fresh key. Press P to submit."});
        else
            in.link.post(msg::StatusLine{"New attempt blocked: " + failure_words(done.error(), said)});
    }
    in.mutation_busy.release();
}

}  // namespace lw
