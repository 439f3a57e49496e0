/*
 * Keeps the keys, answers and refusals of one reviewed change as a JSON record held within
 * max_cache_file_bytes. A save writes the members by hand under the names that describe() lists
 * for reading, after fit_refusals_to_bound has trimmed a copy, since refusals are the part that
 * can be given up. Questions about steps go through saved_steps, which follows keyed_step_rows, so
 * they share one order. Sizes are measured with the writer that the save uses, so both count the
 * same bytes.
 */
#include "client/workflow_cache.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "client/cache_files.hpp"
#include "client/cache_records.hpp"
#include "client/cache_text_reader.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/utf8.hpp"

namespace lw {

namespace mapping {

const RecordDesc& RecordInfo<SimulationActionCache>::describe() {
    using A = SimulationActionCache;
    static constexpr std::array members = {
        member<&A::approve_key>("approve_key", Presence::optional),
        member<&A::reviewer>("reviewer", Presence::optional),
        member<&A::rationale>("rationale", Presence::optional),
        member<&A::approval_ref>("approval_ref", Presence::optional),
        member<&A::submit_key>("submit_key", Presence::optional),
        member<&A::job_id>("job_id", Presence::optional),
        member<&A::canonical_job_id>("canonical_job_id", Presence::defaulting),
    };
    static const RecordDesc desc{"SimulationActionCache", members};
    return desc;
}

const RecordDesc& RecordInfo<KeyRefusal>::describe() {
    using K = KeyRefusal;
    static constexpr std::array members = {
        member<&K::key>("key", Presence::required),
        member<&K::code>("code", Presence::required),
        member<&K::message>("message", Presence::required),
    };
    static const RecordDesc desc{"KeyRefusal", members};
    return desc;
}

const RecordDesc& RecordInfo<WorkflowCache>::describe() {
    using W = WorkflowCache;
    // The order counts: refused_keys is the 23rd entry, so the count of 22 given to the descriptor
    // leaves it outside the array form. A member added ahead of it would push paired out of the
    // first 22.
    static constexpr std::array members = {
        member<&W::context_id>("context_id", Presence::required),
        member<&W::source_hash>("source_hash", Presence::required),
        member<&W::environment_hash>("environment_hash", Presence::required),
        member<&W::create_key>("create_key", Presence::required),
        member<&W::candidate_id>("candidate_id", Presence::optional),
        member<&W::propose_key>("propose_key", Presence::optional),
        member<&W::proposed_text>("proposed_text", Presence::optional),
        member<&W::proposal_id>("proposal_id", Presence::optional),
        member<&W::patch_sha256>("patch_sha256", Presence::optional),
        member<&W::approve_key>("approve_key", Presence::optional),
        member<&W::reviewer>("reviewer", Presence::optional),
        member<&W::rationale>("rationale", Presence::optional),
        member<&W::approval_ref>("approval_ref", Presence::optional),
        member<&W::submit_key>("submit_key", Presence::optional),
        member<&W::job_id>("job_id", Presence::optional),
        member<&W::commit_key>("commit_key", Presence::defaulting),
        member<&W::candidate_commit>("candidate_commit", Presence::defaulting),
        member<&W::prepare_key>("prepare_key", Presence::defaulting),
        member<&W::prepare_job_id>("prepare_job_id", Presence::defaulting),
        member<&W::plan_ref>("plan_ref", Presence::defaulting),
        member<&W::canonical>("canonical", Presence::defaulting),
        member<&W::paired>("paired", Presence::defaulting),
        member<&W::refused_keys>("refused_keys", Presence::defaulting),
    };
    // The array form keeps its 22 members.
    static const RecordDesc desc{"WorkflowCache", members, false, 22};
    return desc;
}

}  // namespace mapping

WorkflowCache new_workflow_cache(const std::string& context_id, const std::string& source_hash,
                                 const std::string& environment_hash, std::string create_key) {
    WorkflowCache cache;
    cache.context_id = context_id;
    cache.source_hash = source_hash;
    cache.environment_hash = environment_hash;
    cache.create_key = std::move(create_key);
    return cache;
}

Result<void> set_candidate_id(WorkflowCache& cache, const std::string& candidate_id) {
    if (cache.candidate_id && *cache.candidate_id != candidate_id) {
        return ClientError::make(ErrorKind::other, "candidate replay changed ID: Retire saved change keeps the saved keys aside before a fresh "
                                 "candidate; saved review and job keys retained");
    }
    cache.candidate_id = candidate_id;
    return {};
}

std::optional<ServiceError> key_refused(const WorkflowCache& cache, const std::string& key) {
    for (const KeyRefusal& r : cache.refused_keys)
        if (r.key == key) return ServiceError{r.code, r.message, false};
    return std::nullopt;
}

void forget_key_refusal(WorkflowCache& cache, const std::string& key) {
    std::erase_if(cache.refused_keys, [&key](const KeyRefusal& r) { return r.key == key; });
}

namespace {

// The bytes `text` takes in the record, between its quotes.
std::size_t written_bytes(const std::string& text) {
    // Writes the text as a JSON string and leaves out the two quotes: three bytes with a quote
    // mark among them count four. A text the writer fails on counts its raw bytes.
    auto written = write_compact_json(Json(text));
    return written ? written->size() - 2 : text.size();
}

// `text` whole when it is written in at most `bound` bytes, else its longest head that is, cut
// on a character boundary and marked.
std::string kept_copy(const std::string& text, std::size_t bound) {
    if (text.size() <= bound / 6 || written_bytes(text) <= bound) return text;
    std::size_t cut = 0;
    std::size_t used = 0;
    // Adds up the written size one whole character at a time. With a bound of 64 and eleven
    // control characters of six bytes, ten make 60, the eleventh would make 66, and the cut falls
    // after the tenth.
    while (cut < text.size()) {
        std::size_t next = cut + 1;
        while (next < text.size() && !utf8::is_char_boundary(text, next)) ++next;
        const std::size_t one = written_bytes(text.substr(cut, next - cut));
        if (used + one > bound) break;
        used += one;
        cut = next;
    }
    // The mark comes on top of the bound: 22 bytes and the digits of the length, which is that of
    // the text passed in, in raw bytes.
    return text.substr(0, cut) + " … (cut from " + std::to_string(text.size()) + " bytes)";
}

// What a refusal's texts are shortened to where the record's bound asks.
constexpr std::size_t short_refusal_bytes = 64;
constexpr std::size_t short_refusal_code_bytes = 32;

// A code is cut to 32 written bytes once it takes more than 64, a message to 64 once it takes more
// than 96; a message of 80 stays whole. The 32 bytes between leave room for a mark with a length
// of up to ten digits.
void shorten(KeyRefusal& r) {
    // A text cut before keeps its mark: a second cut would count the mark as the service's.
    if (written_bytes(r.code) > short_refusal_code_bytes + 32) r.code = kept_copy(r.code, short_refusal_code_bytes);
    if (written_bytes(r.message) > short_refusal_bytes + 32) r.message = kept_copy(r.message, short_refusal_bytes);
}

// A failed write counts as 0, which passes for fitting: the refusals are left alone, and the
// save's own write returns the error.
std::size_t written_size(const WorkflowCache& cache) {
    auto text = write_workflow_cache_json(cache);
    return text ? text->size() : 0;
}

}  // namespace

bool held_by_step(const WorkflowCache& cache, const std::string& key) {
    for (const SavedStep& step : saved_steps(cache))
        if (step.key == key) return true;
    return false;
}

void fit_refusals_to_bound(WorkflowCache& cache) {
    std::vector<KeyRefusal>& kept = cache.refused_keys;
    const auto fits = [&] { return written_size(cache) <= max_cache_file_bytes; };
    if (kept.empty() || fits()) return;
    // Compares addresses, so it must be given elements of kept itself and not copies. The early
    // return above ensures that back() has an element.
    const auto set_aside = [&](const KeyRefusal& r) { return &r != &kept.back() && !held_by_step(cache, r.key); };
    for (KeyRefusal& r : kept)
        if (set_aside(r)) shorten(r);
    // keep_job_key_refusal appends, so the first match from the front is the oldest. The record is
    // measured again after each erase, and the loop stops at the first size that fits.
    while (!fits()) {
        auto oldest = std::find_if(kept.begin(), kept.end(), set_aside);
        if (oldest == kept.end()) break;
        kept.erase(oldest);
    }
    if (fits()) return;
    // The held refusals and the newest one lose text but keep their entries, since without an
    // entry the key would no longer count as refused.
    for (KeyRefusal& r : kept) shorten(r);
}

std::optional<RefusalRoom> refusal_room_short(const WorkflowCache& cache, const std::string& key) {
    std::size_t later = 0;
    bool held = false;
    for (const SavedStep& step : saved_steps(cache)) {
        // Counts the steps after the holder that have no key yet. If the focused check holds the
        // key and nothing later has started, six remain, which take 6 × 256 = 1536 bytes.
        if (held && !step.key) ++later;
        held = held || step.key == key;
    }
    if (!held) return std::nullopt;
    WorkflowCache kept = cache;
    std::erase_if(kept.refused_keys, [&](const KeyRefusal& r) { return !held_by_step(kept, r.key); });
    // An earlier refusal of the same key goes first, so that it is not counted beside the largest
    // one put in below.
    forget_key_refusal(kept, key);
    const std::size_t without = written_size(kept);
    // Room for each cut text's mark besides its bound.
    constexpr std::size_t mark_room = 64;
    // Plain letters take one written byte, so the code counts 256 + 64 = 320 and the message 1024
    // + 64 = 1088.
    kept.refused_keys.push_back(KeyRefusal{key, std::string(max_kept_refusal_code_bytes + mark_room, 'c'),
                                           std::string(max_kept_refusal_bytes + mark_room, 'm')});
    // The difference of the two sizes also takes in the key, the member names and the punctuation
    // of the entry.
    const std::size_t reserve = written_size(kept) - without + later * later_step_bytes;
    if (without + reserve <= max_cache_file_bytes) return std::nullopt;
    return RefusalRoom{without + reserve, reserve};
}

void keep_job_key_refusal(WorkflowCache& cache, const std::string& key, const ServiceError& refusal) {
    // The first refusal kept for a key wins; forget_key_refusal must be called before a newer one
    // can be stored.
    for (const KeyRefusal& r : cache.refused_keys)
        if (r.key == key) return;
    cache.refused_keys.push_back(
        KeyRefusal{key, kept_copy(refusal.code, max_kept_refusal_code_bytes), kept_copy(refusal.message, max_kept_refusal_bytes)});
}

namespace {

// Expands one SavedStep per row of keyed_step_rows, in the table's order. The key is a copy, but
// the answer is the address of a member of c, so the cache must outlive the result and stay in
// place.
template <std::size_t... I>
SavedSteps saved_steps_of(const WorkflowCache& c, std::index_sequence<I...>) {
    return {{SavedStep{keyed_step_rows[I].value, keyed_step_rows[I].name, keyed_step_rows[I].key(c),
                       &keyed_step_rows[I].answer(c), keyed_step_rows[I].job}...}};
}

}  // namespace

SavedSteps saved_steps(const WorkflowCache& c) { return saved_steps_of(c, std::make_index_sequence<keyed_step_count>{}); }

std::optional<ServiceError> kept_refusal(const WorkflowCache& cache, const SavedStep& step) {
    if (!step.key) return std::nullopt;
    return key_refused(cache, *step.key);
}

namespace {

Json action_cache_json(const SimulationActionCache& action) {
    Json value = Json::object();
    value["approve_key"] = text_or_null(action.approve_key);
    value["reviewer"] = text_or_null(action.reviewer);
    value["rationale"] = text_or_null(action.rationale);
    value["approval_ref"] = text_or_null(action.approval_ref);
    value["submit_key"] = text_or_null(action.submit_key);
    value["job_id"] = text_or_null(action.job_id);
    value["canonical_job_id"] = text_or_null(action.canonical_job_id);
    return value;
}

}  // namespace

Result<std::string> write_workflow_cache_json(const WorkflowCache& cache) {
    Json value = Json::object();
    value["context_id"] = cache.context_id;
    value["source_hash"] = cache.source_hash;
    value["environment_hash"] = cache.environment_hash;
    value["create_key"] = cache.create_key;
    value["candidate_id"] = text_or_null(cache.candidate_id);
    value["propose_key"] = text_or_null(cache.propose_key);
    value["proposed_text"] = text_or_null(cache.proposed_text);
    value["proposal_id"] = text_or_null(cache.proposal_id);
    value["patch_sha256"] = text_or_null(cache.patch_sha256);
    value["approve_key"] = text_or_null(cache.approve_key);
    value["reviewer"] = text_or_null(cache.reviewer);
    value["rationale"] = text_or_null(cache.rationale);
    value["approval_ref"] = text_or_null(cache.approval_ref);
    value["submit_key"] = text_or_null(cache.submit_key);
    value["job_id"] = text_or_null(cache.job_id);
    value["commit_key"] = text_or_null(cache.commit_key);
    value["candidate_commit"] = text_or_null(cache.candidate_commit);
    value["prepare_key"] = text_or_null(cache.prepare_key);
    value["prepare_job_id"] = text_or_null(cache.prepare_job_id);
    value["plan_ref"] = text_or_null(cache.plan_ref);
    value["canonical"] = action_cache_json(cache.canonical);
    value["paired"] = action_cache_json(cache.paired);
    if (!cache.refused_keys.empty()) {
        Json refused = Json::array();
        for (const KeyRefusal& r : cache.refused_keys) {
            Json entry = Json::object();
            entry["key"] = r.key;
            entry["code"] = r.code;
            entry["message"] = r.message;
            refused.push_back(std::move(entry));
        }
        value["refused_keys"] = std::move(refused);
    }
    return write_compact_json(value);
}

Result<WorkflowCache> read_workflow_cache_json(std::string_view text) { return read_cache_text_as<WorkflowCache>(text); }

Result<std::optional<WorkflowCache>> load_workflow_cache(const std::string& path) {
    return load_cache_record<WorkflowCache>(path, read_workflow_cache_json);
}

Result<void> save_workflow_cache(const std::string& path, const WorkflowCache& cache) {
    return save_cache_text(path, [&] {
        // Trims a copy, so the caller's record keeps its refusals whole and just the file gets the
        // shortened ones.
        WorkflowCache fitted = cache;
        fit_refusals_to_bound(fitted);
        return write_workflow_cache_json(fitted);
    });
}

}  // namespace lw
