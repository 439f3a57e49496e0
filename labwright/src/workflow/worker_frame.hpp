// What every worker body shares: the handles it was given (queue, generation, the generation
// it captured, how to build its client), the flag it must release on every path, and the
// wording of its failures. A worker gets copies and these handles only, never the Workbench.
//
// A worker body looks like this:
//
//     FlagClaim busy = ...;                       // from its launcher, already claimed
//     WorkerLink link = worker_link(wb.handles, wb.connection);  // taken by the launcher on the UI thread
//     host.start_worker([busy, link, job_id] {
//         auto client = link.client();
//         if (!client) { busy.release(); link.post(msg::StatusLine{... + error_text(client.error())}); return; }
//         ...
//     });                                          // the last copy of `busy` releases anyway
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/service_client.hpp"
#include "records/check_names.hpp"
#include "core/message_queue.hpp"
#include "protocol/display_text.hpp"
#include "core/workbench.hpp"
#include "protocol/error.hpp"

namespace lw {

// A claimed shared flag (mutation_busy or cancel_in_flight). Copies share one claim, so the
// claim can travel inside a std::function; it is released by an atomic store of false exactly
// once: at the first release() of any copy, or when the last copy is destroyed (a worker that
// ends, throws or is never run still frees its flag). An empty claim holds nothing.
class FlagClaim {
public:
    FlagClaim() = default;

    // Compare-and-swap from false to true; nothing when the flag is already held (it then
    // belongs to the operation that holds it and is not touched).
    static std::optional<FlagClaim> claim(std::shared_ptr<std::atomic<bool>> flag);
    // A flag that the caller has just claimed itself (guard_service_operation returned true).
    static FlagClaim adopt(std::shared_ptr<std::atomic<bool>> flag);

    // Releases now; later calls, and the destructor, do nothing.
    void release() const;
    bool held() const;

private:
    struct Holder;
    std::shared_ptr<Holder> holder_;
};

// The queue, the generation and how to reach the service, as a worker holds them.
struct WorkerLink {
    std::shared_ptr<MessageQueue> queue;
    std::shared_ptr<const GenerationCounter> generation;
    std::uint64_t captured = 0;  // the generation the launcher read (or set by its purge)
    ClientSource client_source;

    // Builds the worker's client (from_env unless the Workbench was given another source).
    Result<ServiceClient> client() const;
    // Whether the generation still holds the captured value.
    bool current() const;
    // A post tagged with the captured generation (dropped once it has moved).
    void post(UiMessage message) const;
    // An untagged post (the scene, run-loading and demo workers only).
    void post_ungated(UiMessage message) const;

    // The job refresh pass on this thread for `job_id`, gated with `captured`; returns when
    // the job finishes or the generation moves.
    void follow_job(const ServiceClient& client, const std::string& job_id) const;
};

// The link of a worker that may take the view over (a submission, a recovery that ends on a
// job): it holds the generation writable, so only a launcher that takes ThreadHandles
// writable can build one.
struct TakeoverLink : WorkerLink {
    std::shared_ptr<GenerationCounter> movable;  // the same counter as `generation`

    // A worker that has just obtained the id of a job it submitted takes the view over: one
    // compare-and-swap of the generation from the captured value to the next. On success
    // `captured` becomes the new value, which is returned; when the generation had already
    // moved (a reconnect, another job) nothing changes and nothing is returned: the worker
    // releases its flag and posts nothing more, since the view no longer follows it.
    std::optional<std::uint64_t> advance_generation();
};

// The link of a worker launched now: new references to the queue and the generation, the
// generation's current value, and the connection's client source.
WorkerLink worker_link(const ThreadHandles& handles, const ConnectionState& connection);
// The same with a generation the launcher obtained itself (from purge_queue).
WorkerLink worker_link(const ThreadHandles& handles, const ConnectionState& connection, std::uint64_t captured);
// The link of a worker that may take the view over, launched now.
TakeoverLink takeover_link(ThreadHandles& handles, const ConnectionState& connection);

// The text of any ClientError as the view shows it: "{code}: {message}" for a service
// refusal, otherwise the error's own message.
Shown error_text(const ClientError& error);

// The job phase of a failed keyed submission: refused while the key was not saved (nothing
// was sent) or when the service refused; acknowledgment unresolved otherwise (the request may
// have reached the service).
JobPhase acknowledgment_phase(bool key_saved, const ClientError& error);

// What the cache file holds for the key of a step that failed, so that its text points at a
// saved key only when a readable record holds one.
enum class SavedKey {
    saved,     // a readable record holds the step's key
    none,      // no file, or its record holds no key for the step
    unusable,  // the file cannot be read: refused by its checks, unparsable, out of reach
};

// A keyed step's key as its failure text needs it: `saved_now` once this run has saved it (the
// acknowledgment word rests on that), `on_disk` once the run has read the cache; before that
// nothing is known, and the text reads the file as it stands.
struct StepKey {
    bool saved_now = false;
    std::optional<SavedKey> on_disk;

    void loaded(bool holds_key) { on_disk = holds_key ? SavedKey::saved : SavedKey::none; }
    void saved() {
        saved_now = true;
        on_disk = SavedKey::saved;
    }
    // What is known, or else what `read_file` finds.
    SavedKey now(const std::function<SavedKey()>& read_file) const { return on_disk ? *on_disk : read_file(); }
};

// The clause of a failure text that speaks of the step's key: `kept` (the step's own words for
// its saved key) when a readable record holds one; otherwise "no key was saved, so nothing was
// {sent}", or "the {cache} holds no usable saved key, so nothing was {sent}".
Shown saved_key_clause(SavedKey key, const Shown& kept, const Shown& cache, const Shown& sent);

// The tail of a submission's failure text: "{way_on}; {error}" when a readable record holds the
// key, so the way on shows before a service message of any length; otherwise "{error}; " and
// what `saved_key_clause` says of the key (the error's text may name its own way on).
Shown submission_failure_tail(SavedKey key, const Shown& way_on, const ClientError& error);

// A step that submits a job under a write-ahead key. `steps` gets the worker's client and
// notes in `key` what it learns of the key; it returns the job id. The flag is let go either way.
// On failure (while the view still follows this worker) the phase becomes the acknowledgment
// word and the status `failure_text(word, error, key)`, the key as known or as `key_on_disk`
// reads it. On success the view takes the job over, the status reads `started_text(job_id)` and
// the job is followed on this thread.
void run_job_submission(TakeoverLink& link, const FlagClaim& busy,
                        const std::function<Result<std::string>(ServiceClient& client, StepKey& key)>& steps,
                        const std::function<SavedKey()>& key_on_disk,
                        const std::function<Shown(const Shown& word, const ClientError&, SavedKey)>& failure_text,
                        const std::function<Shown(const std::string& job_id)>& started_text);

// A job result of the check `check` whose outcome is "pass" with cleanup_verified true: the
// gate every reviewed step after a check asks for.
bool passed_with_verified_cleanup(const Json& result, Check check);

// One detached operating-system thread running `body`; a thread that cannot be started ends
// the program with "failed to spawn thread: {the system's error}". For Host implementations.
void spawn_detached(std::function<void()> body);

}  // namespace lw
