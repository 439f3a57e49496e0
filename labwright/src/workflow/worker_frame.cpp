/*
 * Gives a worker its claim on a shared flag, its link to the view and the common course of a job
 * submission. The link carries the generation captured at launch, and gated posts and job
 * following are tied to that number, so a worker the view has left behind cannot write over newer
 * state. A submission runs its steps, then either reports the failure along with what is known of
 * the key, or moves the generation on, frees the flag and follows the job.
 */
#include "workflow/worker_frame.hpp"

#include <system_error>
#include <thread>

#include "protocol/display_text.hpp"
#include "core/fatal.hpp"
#include "core/refresh_pass.hpp"
#include "protocol/utf8.hpp"
#include "records/result_words.hpp"

namespace lw {

struct FlagClaim::Holder {
    std::shared_ptr<std::atomic<bool>> flag;
    std::atomic<bool> released{false};

    void release() {
        // The exchange lets one caller through, even when copies release on different threads.
        // Without it, a late release or the destructor could clear the flag after another
        // operation had claimed it.
        if (!released.exchange(true)) flag->store(false);
    }
    ~Holder() { release(); }
};

std::optional<FlagClaim> FlagClaim::claim(std::shared_ptr<std::atomic<bool>> flag) {
    bool expected = false;
    if (!flag->compare_exchange_strong(expected, true)) return std::nullopt;
    return adopt(std::move(flag));
}

FlagClaim FlagClaim::adopt(std::shared_ptr<std::atomic<bool>> flag) {
    FlagClaim claim;
    claim.holder_ = std::make_shared<Holder>();
    // Nothing here checks that the flag is true, yet the holder will store false in the end, so
    // adopting a flag that someone else holds would free it under them.
    claim.holder_->flag = std::move(flag);
    return claim;
}

void FlagClaim::release() const {
    if (holder_) holder_->release();
}

bool FlagClaim::held() const { return holder_ && !holder_->released.load(); }

Result<ServiceClient> WorkerLink::client() const { return client_source ? client_source() : from_env(); }

bool WorkerLink::current() const { return generation->load() == captured; }

void WorkerLink::post(UiMessage message) const { post_message(*queue, *generation, captured, std::move(message)); }

void WorkerLink::post_ungated(UiMessage message) const { post_message_ungated(*queue, std::move(message)); }

std::optional<std::uint64_t> TakeoverLink::advance_generation() {
    std::uint64_t expected = captured;
    if (!movable->compare_exchange_strong(expected, captured + 1)) return std::nullopt;
    // Only this link moves on: with 7 captured, the counter and this link become 8, while a copy
    // made earlier still holds 7 and its gated posts are dropped.
    captured += 1;
    return captured;
}

void WorkerLink::follow_job(const ServiceClient& client, const std::string& job_id) const {
    refresh_job_view(client, job_id, queue, generation, captured);
}

WorkerLink worker_link(const ThreadHandles& handles, const ConnectionState& connection) {
    // The generation is read during this call, so the link must be built before the worker starts;
    // read later, a newer view's number would pass for the worker's own.
    return worker_link(handles, connection, handles.generation->load());
}

WorkerLink worker_link(const ThreadHandles& handles, const ConnectionState& connection, std::uint64_t captured) {
    return WorkerLink{handles.message_queue, handles.generation, captured, connection.client_source};
}

TakeoverLink takeover_link(ThreadHandles& handles, const ConnectionState& connection) {
    return TakeoverLink{worker_link(handles, connection), handles.generation};
}

Shown error_text(const ClientError& error) {
    // Shown inside the program's own lines: the service's words read in their own direction.
    return display_value(error.service ? error.service->display() : error.text);
}

JobPhase acknowledgment_phase(bool key_saved, const ClientError& error) {
    if (!key_saved || error.is_refusal()) return JobPhase::Refused;
    return JobPhase::AcknowledgmentUnresolved;
}

Shown saved_key_clause(SavedKey key, const Shown& kept, const Shown& cache, const Shown& sent) {
    if (key == SavedKey::saved) return kept;
    if (key == SavedKey::unusable) return "the " + cache + " holds no usable saved key, so nothing was " + sent;
    return "no key was saved, so nothing was " + sent;
}

Shown submission_failure_tail(SavedKey key, const Shown& way_on, const ClientError& error) {
    if (key == SavedKey::saved) return way_on + "; " + error_text(error);
    return error_text(error) + "; " + saved_key_clause(key, way_on, "workflow cache", "submitted");
}

void run_job_submission(TakeoverLink& link, const FlagClaim& busy,
                        const std::function<Result<std::string>(ServiceClient& client, StepKey& key)>& steps,
                        const std::function<SavedKey()>& key_on_disk,
                        const std::function<Shown(const Shown& word, const ClientError&, SavedKey)>& failure_text,
                        const std::function<Shown(const std::string& job_id)>& started_text) {
    StepKey key;
    Result<ServiceClient> client = link.client();
    // Without a client the steps never run and the key stays untouched, so the failure phase below
    // is Refused.
    const Result<std::string> job_id = client ? steps(client.value(), key) : Result<std::string>(client.error());
    if (!job_id) {
        if (link.current()) {
            const JobPhase phase = acknowledgment_phase(key.saved_now, job_id.error());
            link.post(msg::JobPhase{phase});
            link.post(msg::WorkflowStatus{failure_text(job_phase_word(phase), job_id.error(), key.now(key_on_disk))});
        }
        return busy.release();
    }
    if (!link.advance_generation()) return busy.release();
    // Freed before the job is followed, since following lasts until the job ends or the generation
    // moves and would otherwise hold the flag all that time.
    busy.release();
    link.post(msg::WorkflowStatus{started_text(job_id.value())});
    link.follow_job(client.value(), job_id.value());
}

bool passed_with_verified_cleanup(const Json& result, Check check) {
    return result_check(result) == check && result_value<Outcome>(result, "outcome") == Outcome::Pass &&
           json_member_true(result, "cleanup_verified");
}

void spawn_detached(std::function<void()> body) {
    try {
        // The catch covers only the start of the thread; an exception that escapes the body on the
        // new thread ends the program through std::terminate.
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        fatal("failed to spawn thread: " + e.code().message());
    }
}

}  // namespace lw
