#include "app/session_loader.hpp"

#include <cerrno>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "model/app_state.hpp"
#include "model/session.hpp"
#include "texts/session_facts.hpp"
#include "views/palette.hpp"

namespace qv {

namespace {

// The allocator keeps what a thread freed for that thread's next use; after a whole document
// is freed, the pages go back to the system, so that resident memory settles where a fresh
// start on the same file would be.
void give_back_free_memory() { ::malloc_trim(0); }

}  // namespace

Result<SessionModel> load_prepared_model(const std::string& path, CaptureSide side, const LoadStop* stop) {
    Result<SessionModel> built = load_session_model(path, side, stop);
    if (!built) return built;
    if (load_stopped(stop)) return load_stopped_error();
    try {
        TerminalApp scratch(std::move(built).value(), std::nullopt);
        prepare_session_facts(scratch);
        palette_index(scratch);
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
        wake_.wait(lock, [&] { return stop_ || !retired_.empty() || stale() || requested_ != done; });
        if (stop_) return;
        // Models that left the screen, and an outcome a newer request made stale, are freed
        // here, outside the lock and before the next load: no more than two captures are held.
        std::vector<SessionModel> garbage;
        garbage.swap(retired_);
        std::optional<Result<SessionModel>> dropped;
        if (stale()) {
            dropped = std::move(outcome_);
            outcome_.reset();
        }
        if (!garbage.empty() || dropped) {
            lock.unlock();
            garbage.clear();
            dropped.reset();
            give_back_free_memory();
            lock.lock();
            continue;
        }
        if (requested_ == done) continue;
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
        outcome_ = std::move(built);
        outcome_generation_ = generation;
        if (pipe_[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(pipe_[1], &byte, 1);
        }
    }
}

}  // namespace qv
