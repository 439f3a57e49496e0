#pragma once
// Loads the session file on one worker thread, so that reading, parsing and building a large
// document never holds up the keys. The loop asks for a load, goes on answering keys against
// the capture on screen, and swaps the built model in when the loader hands it over. The
// worker shares nothing with the loop but the finished model (and the old one it frees).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/error.hpp"
#include "model/session_model.hpp"
#include "views/palette.hpp"

namespace qv {

// What the loader does with one request: load_session_model, then what the first keys on the
// model need made beforehand (prepare_session_facts, and both sides' palette candidates);
// running out of memory meanwhile refuses the load like a bad file. `stop` gives it up between
// its steps and within the parse.
Result<SessionModel> load_prepared_model(const std::string& path, CaptureSide side, const LoadStop* stop = nullptr);

// One step of what the loader makes for the palette after it hands a model over, in this
// order: the viewed side's index, then the other side's (with a baseline capture); a side
// whose candidates are missing has them made first. An index whose peak would not fit in the address space left (with room for
// the keys) is left out, and so is one that runs out of memory: that side is scanned. False
// once nothing is left to make.
bool make_palette_step(const PaletteSource& source, PaletteSearches& searches, CaptureSide viewed);
// What the loader makes for the key b once the viewed side's palette index is made (or left out),
// before the other side's index: the indexes of the side not
// viewed (with a baseline capture) and the rows the first keys there read, kept in `kept` unless a
// key switched sides first. Given up where it would not fit in the address space left, or runs
// out of memory: b then builds that side on the key. False once there is nothing to make.
bool make_side_step(const PaletteSource& source, KeptSide& kept, CaptureSide viewed);

class SessionLoader {
public:
    explicit SessionLoader(std::string path);
    // Stops the worker; a load under way is given up at its next step and dropped.
    ~SessionLoader();
    SessionLoader(const SessionLoader&) = delete;
    SessionLoader& operator=(const SessionLoader&) = delete;

    // Asks for a load of the file as it is now, built for `side`. The newest request wins:
    // a load that a later request overtakes is dropped unseen.
    void request(CaptureSide side);
    // The outcome of the newest request once it is built; nullopt while it is under way or
    // when nothing was asked for.
    std::optional<Result<SessionModel>> take();
    // True from a request until its outcome has been taken.
    bool loading() const;
    // Readable while an outcome waits to be taken: the loop's wait watches it.
    int ready_fd() const { return pipe_[0]; }
    // Frees a model that left the screen on the worker: a large document takes long to free.
    void retire(SessionModel old);
    // Gives up the load under way and any later one, without waiting: for a program that is
    // ending, whose thread and memory the system then takes back.
    void stop();

private:
    void run();

    const std::string path_;
    int pipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t requested_ = 0;  // generation of the newest request
    std::uint64_t taken_ = 0;      // generation whose outcome the loop took last
    CaptureSide side_ = CaptureSide::Current;
    std::optional<Result<SessionModel>> outcome_;
    std::uint64_t outcome_generation_ = 0;
    std::vector<SessionModel> retired_;
    // The palette's searches of the model handed over last, made while nothing else waits.
    struct PaletteJob {
        PaletteSource source;
        std::shared_ptr<PaletteSearches> searches;
        CaptureSide viewed = CaptureSide::Current;
        std::shared_ptr<KeptSide> kept_side;  // the side not viewed, made after the viewed side's index
    };
    std::optional<PaletteJob> palette_job_;
    std::optional<PaletteJob> next_palette_job_;  // of the outcome not taken yet
    bool stop_ = false;
    LoadStop load_stop_{false};  // read by the load itself, which holds no lock
    std::thread worker_;
};

}  // namespace qv
