#include "app/key_map.hpp"

#include <algorithm>

#include "app/actions.hpp"
#include "app/clipboard.hpp"
#include "app/overlay_keys.hpp"
#include "app/request_channel.hpp"
#include "model/json_util.hpp"
#include "model/session_model.hpp"

namespace qv {

namespace {

using term::KeyCode;

void switch_view_by(TerminalApp& app, std::size_t step) {
    switch_view(app, static_cast<ViewId>((view_index(app.view) + step) % kViewCount));
}

void move_vertically(TerminalApp& app, bool up) {
    if (app.inspector_focus && kConnectionViews.contains(app.view)) {
        const std::size_t n = entity_edges(app.model, app.selected_id).size();
        std::size_t& c = app.selected_connection;
        if (up) {
            c = c == 0 ? 0 : c - 1;
        } else if (c != kNoConnection) {
            ++c;
        }
        c = std::min(c, std::max<std::size_t>(n, 1) - 1);
        app.inspector_scroll = 0;
        return;
    }
    if (app.inspector_focus || app.rows.empty()) {
        scroll_by(app.inspector_scroll, up ? -1 : 1);
        return;
    }
    if (up) {
        if (app.selected > 0) --app.selected;
    } else {
        app.selected = std::min(app.selected + 1, app.rows.size() - 1);
    }
    select_result_sync(app);
    app.inspector_scroll = 0;
}

void toggle_side(TerminalApp& app) {
    const json* baseline = json_member(app.model.session, "baseline");
    if (!baseline || !baseline->is_object()) {
        app.notice = "No baseline capture in this session; b switches sides only when one is supplied";
        return;
    }
    build_baseline_model(app.model, !app.model.baseline());
    rebuild_rows(app);
    app.notice = std::string("Viewing ") + (app.model.baseline() ? "baseline" : "current") + " capture";
}

void open_assistant(TerminalApp& app) {
    app.assistant_open = true;
    app.assistant_scroll = 0;
    const json& connections = json_at(app.model.session, {"assistant", "connections"});
    app.assistant_connection = position_of_id(connections.is_array() ? connections : json::array(),
                                              json_at(app.model.session, {"assistant", "connection", "id"}));
}

bool handle_char(TerminalApp& app, char32_t ch) {
    const ViewId v = app.view;
    const bool project = v == ViewId::Project;
    const bool results_or_project = v == ViewId::Results || project;
    switch (ch) {
        case U'q': save_view_state(app); return false;
        case U'?': app.help_open = true; break;
        case U':': app.palette = CommandPalette{}; break;
        case U'/':
            app.filter_editing = true;
            app.filter.clear();
            rebuild_rows(app);
            break;
        case U'0': switch_view(app, ViewId::Project); break;
        case U']': switch_view_by(app, 1); break;
        case U'[': switch_view_by(app, kViewCount - 1); break;
        case U'k': move_vertically(app, true); break;
        case U'j': move_vertically(app, false); break;
        case U'g':
            if (v == ViewId::Health) activate_selection(app);
            else if (results_or_project) send_request(app, "run_check");
            break;
        case U' ':
            if (v == ViewId::Playback) {
                const std::string* state = json_string(json_path(app.model.session, {"runtime", "playback", "state"}));
                send_request(app, state && *state == "paused" ? "resume" : "pause");
            }
            break;
        case U'p': if (v == ViewId::Playback) send_request(app, "play"); break;
        case U'x': if (v == ViewId::Playback) send_request(app, "stop"); break;
        case U'b': toggle_side(app); break;
        case U's':
            if (v == ViewId::Results) {
                app.result_filter = next_result_filter(app.result_filter);
                rebuild_rows(app);
            }
            break;
        case U'v':
            app.raw_evidence = !app.raw_evidence;
            app.inspector_scroll = 0;
            break;
        case U'r': send_request(app, project ? "refresh_project" : "refresh"); break;
        case U'R': if (project) send_request(app, "recover_experiments"); break;
        case U'u': if (project) send_request(app, "refresh_task"); break;
        case U'n': if (project) open_experiment_form(app, FormKind::PlanExperiment); break;
        case U'f': if (project) open_experiment_form(app, FormKind::FinishExperiment); break;
        case U'o':
            if (project && is_row_kind(app.selected_id, RowKind::Experiment)) {
                send_request(app, "experiment_results",
                             json{{"experiment_id", row_id_name(app.selected_id, RowKind::Experiment)}});
                switch_view(app, ViewId::Results);
            }
            break;
        case U'c': if (results_or_project) send_request(app, "cancel_check"); break;
        case U'a':
            if (v == ViewId::Results)
                if (auto i = run_index_of_selection(app))
                    send_request(app, "attach_experiment", json{{"result_index", static_cast<std::uint64_t>(*i)}});
            break;
        case U'i': if (v == ViewId::Topics) send_request(app, "inspect"); break;
        case U't': if (v == ViewId::Topics) send_request(app, "message_tf"); break;
        case U'd': if (v == ViewId::Nodes) send_request(app, "config_diff"); break;
        case U'e':
            if (kEntityOrChangeViews.contains(v)) {
                send_request(app, "export");
            } else {
                app.notice = "Export works from Graph, Topics, Nodes, TF or Changes; select an entity there first";
            }
            break;
        case U'y': if (v == ViewId::Health) copy_to_terminal_clipboard(app); break;
        case U'L': open_launch_log(app); break;
        case U'A': open_assistant(app); break;
        default:
            if (ch >= U'1' && ch <= U'9') switch_view(app, static_cast<ViewId>(ch - U'1'));
            break;
    }
    return true;
}

// The main key map alone (no overlays, no notice handling, no save_view); false for q.
bool handle_main_key(TerminalApp& app, const term::KeyEvent& key) {
    const bool playback = app.view == ViewId::Playback;
    switch (key.code) {
        case KeyCode::Char: return handle_char(app, key.ch);
        case KeyCode::BackTab: switch_view_by(app, kViewCount - 1); break;
        case KeyCode::Tab:
            app.inspector_focus = !app.inspector_focus;
            app.inspector_scroll = 0;
            break;
        case KeyCode::Esc:
            if (app.inspector_focus && app.frame_width < 100) {
                app.inspector_focus = false;
            } else {
                app.filter.clear();
                rebuild_rows(app);
            }
            break;
        case KeyCode::Up: move_vertically(app, true); break;
        case KeyCode::Down: move_vertically(app, false); break;
        case KeyCode::PageUp: scroll_by(app.inspector_scroll, -12); break;
        case KeyCode::PageDown: scroll_by(app.inspector_scroll, 12); break;
        case KeyCode::Home:
            if (playback) {
                seek_playback(app, SeekKey::Home);
            } else {
                app.selected = 0;
                app.inspector_scroll = 0;
                select_result_sync(app);
            }
            break;
        case KeyCode::End:
            app.selected = app.rows.empty() ? 0 : app.rows.size() - 1;
            app.inspector_scroll = 0;
            select_result_sync(app);
            break;
        case KeyCode::Left:
        case KeyCode::Right: {
            const bool left = key.code == KeyCode::Left;
            if (playback) {
                seek_playback(app, left ? SeekKey::Left : SeekKey::Right);
            } else {
                scroll_by(app.inspector_offset, left ? -8 : 8);
            }
            break;
        }
        case KeyCode::Enter: activate_selection(app); break;
        case KeyCode::Backspace: navigate_back(app); break;
        default: break;
    }
    return true;
}

}  // namespace

bool handle_key(TerminalApp& app, const term::KeyEvent& key) {
    if (key.code == KeyCode::Char && key.ch == U'c' && key.ctrl()) {
        save_view_state(app);
        return false;
    }
    if (std::optional<bool> taken = handle_input_overlay_key(app, key)) return *taken;
    if (!app.notice_sticky) app.notice.clear();
    if (app.help_open) {
        app.help_open = false;
        return true;
    }
    if (app.log_open) {
        handle_log_viewer_key(app, key);
        return true;
    }
    const json before = view_state_snapshot(app);
    if (!handle_main_key(app, key)) return false;
    if (!json_equal(before, view_state_snapshot(app))) save_view_state(app);
    return true;
}

}  // namespace qv
