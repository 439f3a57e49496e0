// What a control that picks a value hands its listener (click_listeners.hpp): the value itself,
// typed, never joined into an element id to be split back. A run or an arm is named by what it
// is, never by a position, so a list that changed between drawing and picking cannot make a row
// open another job or show another arm.
#pragma once

#include <cstdint>
#include <string>

namespace lw {

// The list decides what the pick opens.
enum class RunList : std::uint8_t {
    Home,       // the home screen's runs: the sidebar's RUNS, a runs sheet row, the palette's Runs
    SavedJobs,  // the overlay view's SAVED SERVICE JOBS
};

// A row that picks a run (`choose_run`): the job it stands for, and its list.
struct RunChoice {
    std::string job_id;
    RunList list = RunList::Home;
    bool operator==(const RunChoice&) const = default;
};

// A control that picks an arm of scene A (`choose_arm`: a sidebar ARMS chip, a palette arm
// item): its role word and seed.
struct ArmChoice {
    std::string control;
    std::uint32_t seed = 0;
    bool operator==(const ArmChoice&) const = default;
};

}  // namespace lw
