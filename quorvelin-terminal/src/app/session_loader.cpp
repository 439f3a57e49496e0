#include "app/session_loader.hpp"

#include <cerrno>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "model/app_state.hpp"
#include "model/collectors.hpp"
#include "model/session.hpp"
#include "texts/problems.hpp"
#include "texts/session_facts.hpp"
#include "views/palette.hpp"

namespace qv {

namespace {

// The allocator keeps what a thread freed for that thread's next use; after a whole document
// is freed, the pages go back to the system, so that resident memory settles where a fresh
// start on the same file would be.
void give_back_free_memory() { ::malloc_trim(0); }

// Both sides' candidates, so that a palette key scans them from the first frame on, after `b`
// too (a few percent of the load): left for later when there is no memory for them (the model
// is whole without them).
void make_candidates(SessionModel& model) {
    const PaletteSource source = palette_source(model);
    for (const CaptureSide side : {CaptureSide::Current, CaptureSide::Baseline}) {
        if (side == CaptureSide::Baseline && !source.captures[1]->is_object()) break;
        try {
            PaletteSide search;
            search.candidates = std::make_shared<const PaletteSideCandidates>(make_palette_candidates(source, side));
            model.palette->set(side, std::move(search));
        } catch (const std::bad_alloc&) {
        }
    }
}

}  // namespace

namespace {

// A scratch inspector on a side's indexes, viewing the live document through its anchor alone: it
// holds no document of its own, so it must never hand one to the anchor when it ends.
struct SideScratch {
    TerminalApp app;
    SideScratch(const PaletteSource& source, SideIndexes& side) : side_(side) {
        app.model.anchor = source.anchor;
        swap_side_indexes(app.model, side_);
    }
    ~SideScratch() {
        swap_side_indexes(app.model, side_);
        app.model.anchor.reset();
    }
    SideScratch(const SideScratch&) = delete;
    SideScratch& operator=(const SideScratch&) = delete;

private:
    SideIndexes& side_;
};

// What the first keys after b would make on the side: its problem list (none on the baseline),
// the rows of the views with long lists with the texts their filter compares, the topics' worst
// severities and the multi-parent frames. What reads the rest of the document (the overview, the
// rail's counts) is made on first use, in time linear in the side's rows.
void prepare_side_facts(const PaletteSource& source, SideIndexes& side) {
    const CaptureSide viewed = side.side;
    SideScratch scratch(source, side);  // `side` is the scratch's until it ends
    SessionFacts& facts = session_facts(scratch.app.model);
    if (viewed == CaptureSide::Current) {
        facts.problems = std::make_shared<const ProblemList>(compute_problem_list(*source.launch, *source.findings, source.anchor));
    } else {
        ProblemList none;
        none.anchor = source.anchor;
        facts.problems = std::make_shared<const ProblemList>(std::move(none));
    }
    for (const ViewId view : {ViewId::Health, ViewId::Topics, ViewId::Nodes, ViewId::TF})
        ensure_lower_texts(cached_view_rows(scratch.app, view));
    facts.worst_by_target = collect_worst_by_target(scratch.app.model);
    const std::size_t s = viewed == CaptureSide::Baseline ? 1 : 0;
    facts.multi_parent_frames = collect_multi_parent_frames(json_at(*source.captures[s], {"tf", "multi_parent_frames"}));
}

// The most that making a side's indexes and lists takes at once: per entity its id in the index,
// its row with its texts and their match forms (a few hundred bytes for names of tens of bytes,
// taken as twice that), per edge its two places, per frame its row.
std::size_t side_peak_bytes(const json& entities, const json& capture) {
    const auto count = [](const json* v) { return v && v->is_array() ? v->size() : 0; };
    return 1024 * count(&entities) + 128 * count(json_path(capture, {"graph", "edges"})) +
           512 * count(json_path(capture, {"tf", "frames"}));
}

}  // namespace

bool make_side_step(const PaletteSource& source, KeptSide& kept, CaptureSide viewed) {
    if (!source.captures[1]->is_object() || !kept.wanted()) return false;
    const CaptureSide other = viewed == CaptureSide::Current ? CaptureSide::Baseline : CaptureSide::Current;
    const std::size_t s = other == CaptureSide::Baseline ? 1 : 0;
    try {
        if (!fits_in_address_space(side_peak_bytes(*source.entities[s], *source.captures[s]))) {
            kept.give_up();
            return true;
        }
        SideIndexes side = make_side_indexes(*source.entities[s], *source.captures[s], other);
        prepare_side_facts(source, side);
        // A key that switched sides meanwhile made its own: this one goes.
        kept.offer(side);
    } catch (const std::bad_alloc&) {
        kept.give_up();
    }
    give_back_free_memory();
    return true;
}

bool make_palette_step(const PaletteSource& source, PaletteSearches& searches, CaptureSide viewed) {
    const CaptureSide other = viewed == CaptureSide::Current ? CaptureSide::Baseline : CaptureSide::Current;
    const bool both = source.captures[1]->is_object();
    for (const CaptureSide side : {viewed, other}) {
        if (side == CaptureSide::Baseline && !both) continue;
        PaletteSide search = searches.side(side);
        if (search.index || search.index_left_out) continue;
        try {
            if (!search.candidates)
                search.candidates = std::make_shared<const PaletteSideCandidates>(make_palette_candidates(source, side));
            else if (fits_in_address_space(PaletteIndex::peak_bytes(search.candidates->candidates)))
                search.index = std::make_shared<const PaletteIndex>(search.candidates->candidates);
            else
                search.index_left_out = true;
        } catch (const std::bad_alloc&) {
            search.index_left_out = true;
        }
        // Without candidates (no memory for them either) the side's model is searched.
        searches.set(side, std::move(search));
        give_back_free_memory();
        return true;
    }
    return false;
}

Result<SessionModel> load_prepared_model(const std::string& path, CaptureSide side, const LoadStop* stop) {
    Result<SessionModel> built = load_session_model(path, side, stop);
    if (!built) return built;
    if (load_stopped(stop)) return load_stopped_error();
    try {
        TerminalApp scratch(std::move(built).value(), std::nullopt);
        prepare_session_facts(scratch);
        scratch.model.palette = std::make_shared<PaletteSearches>();
        make_candidates(scratch.model);
        return std::move(scratch.model);
    } catch (...) {
        return load_exception_error(std::current_exception());
    }
}

SessionLoader::SessionLoader(std::string path) : path_(std::move(path)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    worker_ = std::thread([this] { run(); });
}

SessionLoader::~SessionLoader() {
    stop();
    worker_.join();
    for (int fd : pipe_)
        if (fd >= 0) ::close(fd);
}

void SessionLoader::request(CaptureSide side) {
    {
        std::lock_guard lock(mutex_);
        ++requested_;
        side_ = side;
    }
    wake_.notify_one();
}

std::optional<Result<SessionModel>> SessionLoader::take() {
    char drain[16];
    while (pipe_[0] >= 0 && ::read(pipe_[0], drain, sizeof drain) > 0) {
    }
    std::lock_guard lock(mutex_);
    if (!outcome_ || outcome_generation_ != requested_) return std::nullopt;
    std::optional<Result<SessionModel>> out = std::move(outcome_);
    outcome_.reset();
    taken_ = outcome_generation_;
    // The capture on screen keeps its job until another one is taken.
    if (next_palette_job_) {
        palette_job_ = std::move(next_palette_job_);
        next_palette_job_.reset();
        wake_.notify_one();
    }
    return out;
}

bool SessionLoader::loading() const {
    std::lock_guard lock(mutex_);
    return taken_ != requested_;
}

void SessionLoader::retire(SessionModel old) {
    {
        std::lock_guard lock(mutex_);
        retired_.push_back(std::move(old));
    }
    wake_.notify_one();
}

void SessionLoader::stop() {
    load_stop_.store(true, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
}

void SessionLoader::run() {
    std::uint64_t done = 0;  // the generation loaded last
    std::unique_lock lock(mutex_);
    auto stale = [&] { return outcome_ && outcome_generation_ != requested_; };
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !retired_.empty() || stale() || requested_ != done || palette_job_; });
        if (stop_) return;
        // Models that left the screen, and an outcome a newer request made stale, are freed
        // here, outside the lock and before the next load: no more than two captures are held.
        std::vector<SessionModel> garbage;
        garbage.swap(retired_);
        std::optional<Result<SessionModel>> dropped;
        if (stale()) {
            dropped = std::move(outcome_);
            outcome_.reset();
            next_palette_job_.reset();
        }
        if (!garbage.empty() || dropped) {
            lock.unlock();
            garbage.clear();
            dropped.reset();
            give_back_free_memory();
            lock.lock();
            continue;
        }
        if (requested_ == done) {
            if (!palette_job_) continue;
            // Nothing else waits: the palette's next step, one at a time so that a request or a
            // model to free waits no longer than one.
            PaletteJob job = *palette_job_;
            lock.unlock();
            // The viewed side's index first, then the other side for b, then that side's index.
            const PaletteSide viewed = job.searches->side(job.viewed);
            const bool more =
                ((viewed.index || viewed.index_left_out) && job.kept_side &&
                 make_side_step(job.source, *job.kept_side, job.viewed)) ||
                make_palette_step(job.source, *job.searches, job.viewed);
            lock.lock();
            if (!more && palette_job_ && palette_job_->searches == job.searches) palette_job_.reset();
            continue;
        }
        const std::uint64_t generation = requested_;
        const CaptureSide side = side_;
        lock.unlock();
        std::optional<Result<SessionModel>> built(load_prepared_model(path_, side, &load_stop_));
        // A refused load may have taken far more than a capture before it gave up.
        if (!*built) give_back_free_memory();
        lock.lock();
        done = generation;
        if (generation != requested_) {
            // Overtaken: dropped unseen, and the newer request loads next.
            lock.unlock();
            built.reset();
            lock.lock();
            continue;
        }
        if (*built && built->value().palette)
            next_palette_job_ = PaletteJob{palette_source(built->value()), built->value().palette, built->value().side,
                                           built->value().kept_side};
        outcome_ = std::move(built);
        outcome_generation_ = generation;
        if (pipe_[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(pipe_[1], &byte, 1);
        }
    }
}

}  // namespace qv
