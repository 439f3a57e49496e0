// lw-review-step: runs one state-changing worker inline against the service named by
// QUORVELIN_SOCKET, with the caches under XDG_CACHE_HOME, and prints what it posted, one line
// per message. The records it acts on are those of the scripted service's fixtures.
//
//   lw-review-step STEP [kill-before-rename|kill-after-rename|kill-after-lock-call-N] [no-flock]
//                  [pause-at-lock-calls=SAID,GO]
//
// STEP: candidate, propose, approve, focused, commit, prepare, approve-canonical,
// approve-paired, run-canonical, run-paired, recover, preflight, resolve, retire. A kill word
// kills the program (SIGKILL) at the rename that retires a record, before or after it, or
// right after the Nth system call on a lock file (the lock file, the owner file and the files it
// passes through: open, write, fsync, flock, link, unlink, rename); no-flock answers every
// flock(2) with ENOLCK, as a file system that cannot lock does; pause-at-lock-calls=SAID,GO
// pauses before each system call on a lock file (and its takeover gate's bind), saying
// "@{call} {file}" on the inherited descriptor SAID and going on at each byte read from GO, so
// that a test can order the calls of several processes.
#include <fcntl.h>
#include <signal.h>

#include <cerrno>

#include <atomic>
#include <iostream>
#include <string>

#include "libc_faults.hpp"

extern "C" int __real_rename(const char* from, const char* to);

#include "describe.hpp"
#include "steps.hpp"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::cerr << "usage: lw-review-step STEP [kill-before-rename|kill-after-rename|kill-after-lock-call-N] [no-flock] "
                     "[pause-at-lock-calls=SAID,GO]\n";
        return 2;
    }
    const std::string step = argv[1];
    std::string kill;
    const std::string lock_call = "kill-after-lock-call-";
    const std::string pause = "pause-at-lock-calls=";
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "no-flock") {
            lw::test::set_flock_stand_in([](int, int) {
                errno = ENOLCK;
                return -1;
            });
        } else if (word.starts_with(pause)) {
            const std::string fds = word.substr(pause.size());
            const auto comma = fds.find(',');
            const int said = std::stoi(fds.substr(0, comma));
            const int go = comma == std::string::npos ? -1 : std::stoi(fds.substr(comma + 1));
            if (::fcntl(said, F_GETFD) < 0 || ::fcntl(go, F_GETFD) < 0) {
                std::cerr << "no descriptors " << fds << "\n";
                return 2;
            }
            lw::test::pause_at_lock_calls(said, go);
        } else if (word.starts_with(lock_call)) {
            const int at = std::stoi(word.substr(lock_call.size()));
            lw::test::set_lock_call_watch([at](std::string_view, bool after) {
                static std::atomic<int> calls{0};
                if (after && ++calls == at) ::raise(SIGKILL);
            });
        } else {
            kill = word;
        }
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
