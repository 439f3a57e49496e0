// What a row that picks a run hands its listener (`choose_run`, click_listeners.hpp): the job
// it stands for and the list it stands in, never a position, and never joined into an element
// id to be split back, so a list that changed between drawing and picking cannot make a row
// open another job.
#pragma once

#include <cstdint>
#include <string>

namespace lw {

// The list decides what the pick opens.
enum class RunList : std::uint8_t {
    Home,       // the home screen's runs: the sidebar's RUNS, a runs sheet row, the palette's Runs
    SavedJobs,  // the overlay view's SAVED SERVICE JOBS
};

struct RunChoice {
    std::string job_id;
    RunList list = RunList::Home;
    bool operator==(const RunChoice&) const = default;
};

}  // namespace lw
