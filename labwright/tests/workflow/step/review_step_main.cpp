// lw-review-step: runs one state-changing worker inline against the service named by
// QUORVELIN_SOCKET, with the caches under XDG_CACHE_HOME, and prints what it posted, one line
// per message. The records it acts on are those of the scripted service's fixtures.
//
//   lw-review-step STEP [kill-before-rename|kill-after-rename] [no-flock]
//
// STEP: candidate, propose, approve, focused, commit, prepare, approve-canonical,
// approve-paired, run-canonical, run-paired, recover, preflight, resolve, retire. A kill word
// kills the program (SIGKILL) at the rename that retires a record, before or after it;
// no-flock answers every flock(2) with ENOLCK, as a file system that cannot lock does.
#include <signal.h>

#include <cerrno>

#include <iostream>
#include <string>

#include "libc_faults.hpp"

extern "C" int __real_rename(const char* from, const char* to);

#include "describe.hpp"
#include "steps.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: lw-review-step STEP [kill-before-rename|kill-after-rename] [no-flock]\n";
        return 2;
    }
    const std::string step = argv[1];
    std::string kill;
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "no-flock") lw::test::set_flock_stand_in([](int, int) {
            errno = ENOLCK;
            return -1;
        });
        else kill = word;
    }
    if (!kill.empty()) {
        const bool after = kill == "kill-after-rename";
        lw::test::set_rename_stand_in([after](const char* from, const char* to) {
            if (std::string(to).find(".retired-") == std::string::npos) return __real_rename(from, to);
            const int renamed = after ? __real_rename(from, to) : 0;
            ::raise(SIGKILL);
            return renamed;
        });
    }

    auto queue = std::make_shared<lw::MessageQueue>();
    auto generation = std::make_shared<lw::GenerationCounter>(1);
    auto busy = std::make_shared<std::atomic<bool>>(true);
    lw::TakeoverLink link{{queue, generation, 1, lw::ClientSource()}, generation};
    lw::FlagClaim claim = lw::FlagClaim::adopt(busy);

    if (!lw::test::run_named_step(step, link, claim)) {
        std::cerr << "unknown step " << step << "\n";
        return 2;
    }

    const auto posted = lw::take_all(*queue);
    for (const auto& entry : *posted) std::cout << lw::test::describe(entry.message) << "\n";
    std::cout << (busy->load() ? "busy held" : "busy released") << "\n" << std::flush;
    return 0;
}
