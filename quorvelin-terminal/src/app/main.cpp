// quorvelin-terminal: command line, check mode and the exit status.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <optional>
#include <string_view>

#include "app/run.hpp"
#include "model/session.hpp"

namespace {

// Printed by -h / --help.
constexpr std::string_view kUsageText =
    "quorvelin-terminal --session PATH [--requests PATH]\n"
    "quorvelin-terminal --check-session PATH\n"
    "Use quorvelin-tui workspace to create a validated session. 0\xE2\x80\x93" "9 views, / search, ? help.\n";

// Arguments after the program name, in any order.
struct CommandLine {
    bool help = false;
    std::optional<std::string> session;
    std::optional<std::string> requests;
    std::optional<std::string> check_session;
};

// An option without a following value becomes unset; parsing stops at help or an unknown argument.
qv::Result<CommandLine> parse_command_line(const std::vector<std::string>& args) {
    CommandLine cl;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            cl.help = true;
            return cl;
        }
        std::optional<std::string>* slot = nullptr;
        if (a == "--session") slot = &cl.session;
        else if (a == "--requests") slot = &cl.requests;
        else if (a == "--check-session") slot = &cl.check_session;
        else return qv::AppError::other("Unknown argument: " + a);
        if (i + 1 < args.size()) {
            *slot = args[++i];
        } else {
            slot->reset();
        }
    }
    return cl;
}


int fail(const qv::AppError& e) {
    const std::string line = "Error: " + e.debug_text() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parse_command_line(args);
    if (!parsed) return fail(parsed.error());
    const CommandLine& cl = parsed.value();
    if (cl.help) {
        std::fwrite(kUsageText.data(), 1, kUsageText.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (cl.check_session) {
        if (cl.session || cl.requests) {
            return fail(qv::AppError::other("--check-session cannot be combined with UI options"));
        }
        auto loaded = qv::load_session(*cl.check_session);
        if (!loaded) return fail(loaded.error());
        // The checked document is left to the system: freeing a large one node by node
        // would cost a third of the check. Output is flushed first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (!cl.session) return fail(qv::AppError::other("--session PATH is required"));
    auto run = qv::run_interactive({*cl.session, cl.requests});
    const int status = run ? run.value() : fail(run.error());
    // The loader's thread may still be building, and the capture is left unfreed (see
    // run_interactive): the process ends here, output flushed, without static destructors.
    std::fflush(nullptr);
    std::_Exit(status);
}
