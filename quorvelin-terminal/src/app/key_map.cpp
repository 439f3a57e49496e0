#include "app/key_map.hpp"

#include <algorithm>

#include "app/actions.hpp"
#include "app/clipboard.hpp"
#include "app/overlay_keys.hpp"
#include "app/request_channel.hpp"
#include "model/json_util.hpp"
#include "model/session_model.hpp"
#include "texts/key_bindings.hpp"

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
    app.screen.overlay = AssistantOverlay{};
    app.assistant_scroll = 0;
    const json& connections = json_at(app.model.session, {"assistant", "connections"});
    app.assistant_connection = position_of_id(connections.is_array() ? connections : json::array(),
                                              json_at(app.model.session, {"assistant", "connection", "id"}));
}

void send_on_playback_state(TerminalApp& app) {
    const std::string* state = json_string(json_path(app.model.session, {"runtime", "playback", "state"}));
    send_request(app, state && *state == "paused" ? "resume" : "pause");
}

void open_experiment_results(TerminalApp& app) {
    if (!is_row_kind(app.selected_id, RowKind::Experiment)) return;
    send_request(app, "experiment_results", json{{"experiment_id", row_id_name(app.selected_id, RowKind::Experiment)}});
    switch_view(app, ViewId::Results);
}

void escape(TerminalApp& app) {
    if (app.inspector_focus && app.screen.frame_width < 100) {
        app.inspector_focus = false;
    } else {
        app.filter.clear();
        rebuild_rows(app);
    }
}

void select_end(TerminalApp& app, bool first) {
    app.selected = first || app.rows.empty() ? 0 : app.rows.size() - 1;
    app.inspector_scroll = 0;
    select_result_sync(app);
}

// Runs one binding of the main key map; false for quit.
bool run_key_action(TerminalApp& app, KeyAction action, const term::KeyEvent& key) {
    const bool back = key.code == KeyCode::Left || key.code == KeyCode::PageUp;
    switch (action) {
        case KeyAction::Quit: save_view_state(app); return false;
        case KeyAction::OpenHelp: app.screen.overlay = HelpOverlay{}; break;
        case KeyAction::OpenPalette: app.screen.overlay = CommandPalette{}; break;
        case KeyAction::EditFilter:
            app.filter_editing = true;
            app.filter.clear();
            rebuild_rows(app);
            break;
        case KeyAction::SelectView:
            for (const ViewId v : kViewIds)
                if (view_key_digit(v) == static_cast<char>(key.ch)) switch_view(app, v);
            break;
        case KeyAction::NextView: switch_view_by(app, 1); break;
        case KeyAction::PreviousView: switch_view_by(app, kViewCount - 1); break;
        case KeyAction::ToggleFocus:
            app.inspector_focus = !app.inspector_focus;
            app.inspector_scroll = 0;
            break;
        case KeyAction::Escape: escape(app); break;
        case KeyAction::MoveUp: move_vertically(app, true); break;
        case KeyAction::MoveDown: move_vertically(app, false); break;
        case KeyAction::ScrollPage: scroll_by(app.inspector_scroll, back ? -12 : 12); break;
        case KeyAction::SeekStart: seek_playback(app, SeekKey::Home); break;
        case KeyAction::SelectFirst: select_end(app, true); break;
        case KeyAction::SelectLast: select_end(app, false); break;
        case KeyAction::Seek: seek_playback(app, back ? SeekKey::Left : SeekKey::Right); break;
        case KeyAction::Pan: scroll_by(app.inspector_offset, back ? -8 : 8); break;
        case KeyAction::Activate: activate_selection(app); break;
        case KeyAction::RunCheck: send_request(app, "run_check"); break;
        case KeyAction::Back: navigate_back(app); break;
        case KeyAction::PauseResume: send_on_playback_state(app); break;
        case KeyAction::Play: send_request(app, "play"); break;
        case KeyAction::Stop: send_request(app, "stop"); break;
        case KeyAction::ToggleSide: toggle_side(app); break;
        case KeyAction::CycleStatus:
            app.result_filter = next_result_filter(app.result_filter);
            rebuild_rows(app);
            break;
        case KeyAction::ToggleRaw:
            app.raw_evidence = !app.raw_evidence;
            app.inspector_scroll = 0;
            break;
        case KeyAction::RefreshProject: send_request(app, "refresh_project"); break;
        case KeyAction::Refresh: send_request(app, "refresh"); break;
        case KeyAction::RecoverExperiments: send_request(app, "recover_experiments"); break;
        case KeyAction::RefreshTask: send_request(app, "refresh_task"); break;
        case KeyAction::PlanExperiment: open_experiment_form(app, FormKind::PlanExperiment); break;
        case KeyAction::FinishExperiment: open_experiment_form(app, FormKind::FinishExperiment); break;
        case KeyAction::ExperimentResults: open_experiment_results(app); break;
        case KeyAction::CancelCheck: send_request(app, "cancel_check"); break;
        case KeyAction::AttachExperiment:
            if (auto i = run_index_of_selection(app))
                send_request(app, "attach_experiment", json{{"result_index", static_cast<std::uint64_t>(*i)}});
            break;
        case KeyAction::Inspect: send_request(app, "inspect"); break;
        case KeyAction::MessageTf: send_request(app, "message_tf"); break;
        case KeyAction::ConfigDiff: send_request(app, "config_diff"); break;
        case KeyAction::Export: send_request(app, "export"); break;
        case KeyAction::ExportElsewhere:
            app.notice = "Export works from Graph, Topics, Nodes, TF or Changes; select an entity there first";
            break;
        case KeyAction::CopyCheck: copy_to_terminal_clipboard(app); break;
        case KeyAction::OpenLaunchLog: open_launch_log(app); break;
        case KeyAction::OpenAssistant: open_assistant(app); break;
    }
    return true;
}

// The main key map alone (no overlays, no notice handling, no save_view); false for q.
bool handle_main_key(TerminalApp& app, const term::KeyEvent& key) {
    const KeyBinding* binding = find_key_binding(key, app.view);
    return !binding || run_key_action(app, binding->action, key);
}

}  // namespace

bool handle_key(TerminalApp& app, const term::KeyEvent& key) {
    if (key.code == KeyCode::Char && key.ch == U'c' && key.ctrl()) {
        save_view_state(app);
        return false;
    }
    if (std::optional<bool> taken = handle_input_overlay_key(app, key)) return *taken;
    if (!app.notice_sticky) app.notice.clear();
    if (app.screen.help_open()) {
        app.screen.close_overlay();
        return true;
    }
    if (app.screen.log_open()) {
        handle_log_viewer_key(app, key);
        return true;
    }
    const json before = view_state_snapshot(app);
    if (!handle_main_key(app, key)) return false;
    if (!json_equal(before, view_state_snapshot(app))) save_view_state(app);
    return true;
}

}  // namespace qv
