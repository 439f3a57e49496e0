// The write-ahead road of every keyed step: load the cache file under its lock, check what it
// holds against what the step is about to act on, store a key only when none is stored, save,
// and only then send; afterwards store the answer and save again. A key once saved is never
// replaced, so a retry, a resolution or a recovery sends the same key.
//
// The lock (client/cache_lock.hpp) is taken before the load and held until the step's last
// save, so a second window or process that writes the same file waits for it (or refuses)
// instead of saving over a key it never saw. Within one window mutation_busy already keeps
// writers apart; the lock extends that to every window and process of the user.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "client/cache_files.hpp"
#include "client/cache_lock.hpp"
#include "client/pending.hpp"
#include "client/review_operations.hpp"
#include "client/workflow_cache.hpp"
#include "protocol/error.hpp"
#include "workflow/keyed_refusals.hpp"
#include "workflow/unreadable_record.hpp"
#include "workflow/worker_frame.hpp"

namespace lw {

// What a step does when the cache file does not exist yet.
enum class WhenMissing {
    refuse,  // the step needs a saved record and refuses without one
    create,  // the step starts a new record
};

// The bind of a key that is stored alone.
struct NothingToBind {
    void operator()() const {}
};

// Records other than the workflow cache keep no refusals: nothing to leave room for.
template <class Record>
Result<void> check_refusal_room(const Record&, const std::string&) {
    return {};
}

// One locked load-to-save sequence on one cache file holding a Record.
template <class Record>
class LockedCache {
public:
    using Loader = Result<std::optional<Record>> (*)(const std::string&);
    using Saver = Result<void> (*)(const std::string&, const Record&);

    // Takes the lock, then loads; the lock is held until release() or destruction. A step
    // that refuses without a record gets an absent one, and no lock, when the file does not
    // exist: taking the lock would leave a new cache folder and lock file behind for a step
    // that changes nothing.
    static Result<LockedCache> open(Result<std::string> path, Loader load, Saver save, WhenMissing missing) {
        if (!path) return std::move(path).error();
        if (missing == WhenMissing::refuse && cache_file_absent(*path)) {
            LockedCache none;
            none.path_ = std::move(path).value();
            none.save_ = save;
            return none;
        }
        auto lock = lock_cache_file(*path);
        if (!lock) return std::move(lock).error();
        auto loaded = load(*path);
        if (!loaded) return std::move(loaded).error();
        LockedCache file;
        file.path_ = std::move(path).value();
        file.lock_ = std::move(lock).value();
        file.record = std::move(loaded).value();
        file.save_ = save;
        return file;
    }

    // The record as loaded, changed in place by the step; absent when there was no file.
    std::optional<Record> record;

    // Saves `record` (which must be present) to the path it was loaded from.
    Result<void> save() const {
        Result<void> saved = save_(path_, *record);
        if (!saved) save_failed_ = true;
        return saved;
    }
    // Whether a save of this sequence failed. A save that fails after its rename (the folder's
    // flush) has put the new record in place all the same, so only the file tells what it holds.
    bool save_failed() const { return save_failed_; }

    // The write-ahead step: when `key` holds none, stores a fresh one minted with `prefix` and
    // runs `bind` (which stores the request's other fields beside it, so a replay sends the same
    // request), where the record keeps room for its refusal (check_refusal_room); then
    // save_sendable. A call that cannot be built, or has no room, leaves the record as loaded.
    template <class Build, class Bind = NothingToBind>
    auto save_with_key(std::optional<std::string>& key, std::string_view prefix, Build build, Bind bind = {})
        -> decltype(build(std::string())) {
        std::optional<Record> before = record;
        const bool fresh = !key;
        if (fresh) {
            auto minted = new_operation_key(prefix);
            if (!minted) return std::move(minted).error();
            key = std::move(minted).value();
            bind();
        }
        // A key saved before had its room checked then, and is only ever sent as saved.
        auto call = save_sendable(*key, build, fresh);
        if (!call) record = std::move(before);
        return call;
    }

    // Builds the step's call under `key` (`build(key)`: its local checks and its frame size) and
    // saves only once it can be sent (and, with `check_room`, once the record keeps room for its
    // refusal), so the key is on disk before anything is sent and never for a request that
    // cannot be. The call, to send as built.
    template <class Build>
    auto save_sendable(const std::string& key, Build build, bool check_room = false) -> decltype(build(key)) {
        auto call = build(key);
        if (!call) return call;
        if (check_room)
            if (auto room = check_refusal_room(*record, key); !room) return std::move(room).error();
        if (auto saved = save(); !saved) return std::move(saved).error();
        sent_under_ = key;
        return call;
    }
    // The key of the call save_sendable last saved, which send_and_store sends it under.
    const std::optional<std::string>& sent_under() const { return sent_under_; }
    // Retires the file (retire_cache_file) while the lock is held; the record is then absent,
    // so a step that starts a record starts a new one. The kept copy.
    Result<RetiredCopy> retire() {
        auto kept = retire_cache_file(path_);
        if (kept) record.reset();
        return kept;
    }
    const std::string& path() const { return path_; }
    // Lets the next writer in; the record stays readable.
    void release() { lock_.release(); }

private:
    LockedCache() = default;
    std::string path_;
    CacheLock lock_;
    Saver save_ = nullptr;
    mutable bool save_failed_ = false;
    std::optional<std::string> sent_under_;
};

using WorkflowCacheFile = LockedCache<WorkflowCache>;
using PendingCacheFile = LockedCache<Pending>;

// workflow_cache_path, the lock, load_workflow_record (a record file that cannot be read is
// refused with a text that names Retire saved change).
inline Result<WorkflowCacheFile> open_workflow_cache(WhenMissing missing = WhenMissing::refuse) {
    return WorkflowCacheFile::open(workflow_cache_path(), &load_workflow_record, &save_workflow_cache, missing);
}

// The same for the pending cache, with a path the caller already has.
inline Result<PendingCacheFile> open_pending_cache(const std::string& path, WhenMissing missing = WhenMissing::refuse) {
    return PendingCacheFile::open(Result<std::string>(path), &load_pending, &save_pending, missing);
}

// A check of a step's input against the cache: true when nothing is stored yet or another
// value is (the step refuses either way).
inline bool differs(const std::optional<std::string>& stored, const std::string& value) {
    return !stored || *stored != value;
}

// An error of kind other with a fixed text: the refusals of the steps' own checks.
inline ClientError step_refusal(std::string text) { return ClientError::make(ErrorKind::other, std::move(text)); }

// One value of an answer beside the cache member that holds it, and the text that refuses the
// answer when the member already holds another value.
struct Held {
    std::optional<std::string>& stored;
    const std::string& answer;
    const char* mismatch;
};

// Every value is compared before any is stored, so a differing one leaves the record exactly
// as it was; absent members take the answer's value.
inline Result<void> fill(std::initializer_list<Held> values) {
    for (const Held& v : values)
        if (v.stored && *v.stored != v.answer) return step_refusal(v.mismatch);
    for (const Held& v : values)
        if (!v.stored) v.stored = v.answer;
    return {};
}

// A refusal for good is its key's answer, from the step itself or from a replay: kept in the
// record (keep_job_key_refusal) and saved before it is shown, so that nothing has to send the key
// again to learn it, and setting the change aside never does. A save that fails leaves the record
// as it was (the key stays without an answer) and is the step's failure. Other records keep none.
inline Result<void> keep_refusal_for_good(LockedCache<WorkflowCache>& file, const std::string& key, const ClientError& error) {
    if (!error.service || error.service->retryable) return {};
    WorkflowCache& cache = *file.record;
    const WorkflowCache before = cache;
    keep_job_key_refusal(cache, key, *error.service);
    if (cache == before) return {};
    if (auto saved = file.save(); !saved) {
        cache = before;
        return saved;
    }
    return {};
}
template <class Record>
Result<void> keep_refusal_for_good(LockedCache<Record>&, const std::string&, const ClientError&) {
    return {};
}
// Whether the user's new input (another text, another reviewer) goes on under a new key: the
// step's saved key was refused for good, so the service acted on nothing of it. The key is set
// aside, its refusal staying in the record as that key's answer (so a recovery never sends it),
// and the caller's save_with_key mints the new one and binds the new input. Of the keys so set
// aside the record keeps the latest `kept_superseded` (and fewer where the record's bound asks,
// see fit_refusals_to_bound). False, changing nothing, for a key without a refusal kept.
inline bool supersede_refused_key(WorkflowCache& cache, std::optional<std::string>& key) {
    constexpr std::size_t kept_superseded = 8;
    if (!key || !key_refused(cache, *key)) return false;
    key.reset();
    std::size_t superseded = 0;
    for (const KeyRefusal& r : cache.refused_keys) superseded += held_by_step(cache, r.key) ? 0 : 1;
    for (auto it = cache.refused_keys.begin(); superseded > kept_superseded && it != cache.refused_keys.end();) {
        if (held_by_step(cache, it->key)) {
            ++it;
            continue;
        }
        it = cache.refused_keys.erase(it);
        --superseded;
    }
    return true;
}

// An answer that came after all (the step sent the key again) is the key's answer from now on.
inline void answered(LockedCache<WorkflowCache>& file, const std::string& key) { forget_key_refusal(*file.record, key); }
template <class Record>
void answered(LockedCache<Record>&, const std::string&) {}

// `answer` (or its failure) once `store` has put it into the record (or refused it) and the
// record is saved; a refusal for good of the request sent under `key` is kept as its answer.
template <class Record, class Answer, class Store>
Answer stored_answer(LockedCache<Record>& file, const std::string& key, Answer answer, Store& store) {
    if (!answer) {
        if (auto kept = keep_refusal_for_good(file, key, answer.error()); !kept) return std::move(kept).error();
        return answer;
    }
    if (Result<void> stored = store(*answer); !stored) return std::move(stored).error();
    answered(file, key);
    if (auto saved = file.save(); !saved) return std::move(saved).error();
    return answer;
}

// The one step of every keyed request once its key is on disk: send the request under `key`,
// let `store` put the answer into the record (or refuse it), then save. The answer, or the
// first failure.
template <class Record, class Send, class Store>
auto send_and_store(LockedCache<Record>& file, const std::string& key, Send&& send, Store&& store)
    -> decltype(send(key)) {
    return stored_answer(file, key, send(key), store);
}

// The same for the call that save_with_key or save_sendable built, checked and saved the key
// of: sent as it was built; a call that could not be built is its failure, and nothing is sent.
template <class Record, class Answer, class Store>
Result<Answer> send_and_store(LockedCache<Record>& file, const ServiceClient& client,
                              const Result<KeyedCall<Answer>>& call, Store&& store) {
    if (!call) return call.error();
    return stored_answer(file, *file.sent_under(), send_keyed(client, call), store);
}

// Notes in `key` what the write-ahead save of `call` left: the key saved; or, when the save
// itself failed, nothing known, so the failure text reads the file as it stands.
template <class Record, class Call>
void note_key_save(StepKey& key, const LockedCache<Record>& file, const Call& call) {
    if (call) key.saved();
    else if (file.save_failed()) key.on_disk.reset();
}

// What a cache file holds now for a step's key (`holds_key` of its record), read without the
// lock: a save renames a whole file into place, so a read sees the earlier file or the later
// one. For the failure text of a step that ended before it had read the file itself.
template <class Record, class HoldsKey>
SavedKey key_on_disk(Result<std::string> path, Result<std::optional<Record>> (*load)(const std::string&),
                     HoldsKey holds_key) {
    if (!path) return SavedKey::unusable;
    Result<std::optional<Record>> loaded = load(*path);
    if (!loaded) return SavedKey::unusable;
    if (!*loaded) return SavedKey::none;
    return holds_key(**loaded) ? SavedKey::saved : SavedKey::none;
}

// The same for the workflow cache and one of its keys.
template <class HoldsKey>
SavedKey workflow_key_on_disk(HoldsKey holds_key) {
    return key_on_disk<WorkflowCache>(workflow_cache_path(), &load_workflow_cache, holds_key);
}

// The same for the pending cache, whose every record holds its key.
inline SavedKey pending_key_on_disk() {
    return key_on_disk<Pending>(pending_cache_path(), &load_pending, [](const Pending&) { return true; });
}

// The workflow cache that a step works on: no file refuses with `missing_text`.
inline Result<WorkflowCacheFile> open_stored_workflow_cache(std::string_view missing_text) {
    Result<WorkflowCacheFile> file = open_workflow_cache();
    if (file && !file->record) return step_refusal(std::string(missing_text));
    return file;
}

}  // namespace lw
