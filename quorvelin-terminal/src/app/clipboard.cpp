/*
 * Turns the selected row's "verify" text into an OSC 52 sequence and writes it out. The checks run
 * in order: no command, a launch problem, OSC 52 switched off. Each of them sets its own notice
 * and returns before a byte is written.
 */
#include "app/clipboard.hpp"

#include <unistd.h>

#include "model/sanitize.hpp"
#include "term/clipboard.hpp"
#include "texts/problems.hpp"
#include "texts/text_util.hpp"

namespace qv {

namespace {

void write_stdout(std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the bytes, so the loop goes on with the rest.
        ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n <= 0) return;  // a clipboard copy that cannot be written is dropped
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void copy_to_terminal_clipboard(TerminalApp& app, const std::function<void(std::string_view)>& write_out) {
    const NavRow* row = selected_row(app);
    const std::string* verify = row ? json_string_member(row->data, "verify") : nullptr;
    if (!verify) {
        app.notice = "Select a problem to copy its check command";
        return;
    }
    // Sanitized once, so that the notice shows the same text the sequence carries.
    const std::string command = sanitize_display_text(*verify);
    if (problem_source(row->data) == ProblemSource::Launch) {
        app.notice = "Press L to open the retained launch log";
        return;
    }
    if (!app.osc52_enabled) {
        app.notice = "Check command: " + command;
        return;
    }
    const std::string sequence = term::osc52_sequence(command);
    if (write_out) {
        write_out(sequence);
    } else {
        write_stdout(sequence);
    }
    app.notice = "Copied to the terminal clipboard: " + command +
                 " (if your terminal blocks OSC 52, copy it from the inspector)";
}

}  // namespace qv
