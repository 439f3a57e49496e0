// lw-review-step: runs one state-changing worker inline against the service named by
// QUORVELIN_SOCKET, with the caches under XDG_CACHE_HOME, and prints what it posted, one line
// per message. The records it acts on are those of the scripted service's fixtures.
//
//   lw-review-step STEP
//
// STEP: candidate, propose, approve, focused, commit, prepare, approve-canonical,
// approve-paired, run-canonical, run-paired, recover, preflight, resolve.
#include <iostream>
#include <string>

#include "describe.hpp"
#include "steps.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lw-review-step STEP\n";
        return 2;
    }
    const std::string step = argv[1];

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
