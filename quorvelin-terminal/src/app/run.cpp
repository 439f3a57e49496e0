#include "app/run.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "model/app_state.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"
#include "term/terminal.hpp"
#include "views/colours.hpp"
#include "views/frame.hpp"
#include "views/list_models.hpp"

namespace qv {

// Minimal interactive run: draws the frame, redraws on resize, and ends on "q".
Result<int> run_interactive(const InteractiveOptions& options) {
    auto session = load_session(options.session_path);
    if (!session) return session.error();
    TerminalApp app(build_entity_model(std::move(session).value()), options.requests_path);
    app.truecolor = colorterm_is_truecolor(std::getenv("COLORTERM"));
    build_list_models(app);

    term::Terminal terminal;
    if (!terminal.enter()) return AppError::from_errno(errno);
    bool dirty = true;
    for (;;) {
        if (dirty) {
            terminal.draw([&](term::Buffer& buf) { render_frame(buf, app); });
            dirty = false;
        }
        auto ev = terminal.wait_event(std::chrono::milliseconds(200));
        if (!ev) continue;
        if (const auto* k = std::get_if<term::KeyEvent>(&*ev)) {
            if (k->code == term::KeyCode::Char && k->ch == U'q') break;
        } else if (std::holds_alternative<term::ResizeEvent>(*ev)) {
            dirty = true;
        }
    }
    terminal.leave();
    return 0;
}

}  // namespace qv
