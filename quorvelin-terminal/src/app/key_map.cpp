#include "app/key_map.hpp"

#include <algorithm>

#include "app/actions.hpp"
#include "app/clipboard.hpp"
#include "app/overlay_keys.hpp"
#include "app/request_channel.hpp"
#include "model/json_util.hpp"
#include "model/session_model.hpp"
#include "texts/key_bindings.hpp"
#include "views/layout.hpp"

namespace qv {

namespace {

void switch_view_by(TerminalApp& app, std::size_t step) {
    tell_backend(app, switch_view(app, static_cast<ViewId>((view_index(app.view) + step) % kViewCount)));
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
    tell_backend(app, select_result_sync(app));
    app.inspector_scroll = 0;
}

void toggle_side(TerminalApp& app) {
    const json* baseline = json_member(app.model.session, "baseline");
    if (!baseline || !baseline->is_object()) {
        app.notice = "No baseline capture in this session; b switches sides only when one is supplied";
        return;
    }
    build_baseline_model(app.model, !app.model.baseline());
    tell_backend(app, rebuild_rows(app));
    app.notice = std::string("Viewing ") + (app.model.baseline() ? "baseline" : "current") + " capture";
}

void open_assistant(TerminalApp& app) {
    const json& connections = json_at(app.model.session, {"assistant", "connections"});
    app.screen.overlay = AssistantOverlay{position_of_id(connections.is_array() ? connections : json::array(),
                                                         json_at(app.model.session, {"assistant", "connection", "id"}))};
}

void send_on_playback_state(TerminalApp& app) {
    const std::string* state = json_string(json_path(app.model.session, {"runtime", "playback", "state"}));
    send_request(app, state && *state == "paused" ? RequestKind::Resume : RequestKind::Pause);
}

void open_experiment_results(TerminalApp& app) {
    if (!is_row_kind(app.selected_id, RowKind::Experiment)) return;
    send_request(app, RequestKind::ExperimentResults, json{{"experiment_id", row_id_name(app.selected_id, RowKind::Experiment)}});
    tell_backend(app, switch_view(app, ViewId::Results));
}

void escape(TerminalApp& app) {
    if (app.inspector_focus && app.screen.frame_width < kWideLayoutColumns) {
        app.inspector_focus = false;
    } else {
        app.filter.clear();
        tell_backend(app, rebuild_rows(app));
    }
}

void select_end(TerminalApp& app, bool first) {
    app.selected = first || app.rows.empty() ? 0 : app.rows.size() - 1;
    app.inspector_scroll = 0;
    tell_backend(app, select_result_sync(app));
}

// Runs one binding of the main key map; false for quit.
bool run_main_key(TerminalApp& app, const KeyBinding& binding, const term::KeyEvent& key) {
    const bool back = is_first_key(binding, key);
    switch (binding.action) {
        case KeyAction::Quit: save_view_state(app); return false;
        case KeyAction::OpenHelp: app.screen.overlay = HelpOverlay{}; break;
        case KeyAction::OpenPalette: app.screen.overlay = CommandPalette{}; break;
        case KeyAction::EditFilter:
            app.filter_editing = true;
            app.filter.clear();
            tell_backend(app, rebuild_rows(app));
            break;
        case KeyAction::SelectView:
            for (const ViewId v : kViewIds)
                if (view_key_digit(v) == static_cast<char>(key.ch)) tell_backend(app, switch_view(app, v));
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
        case KeyAction::ScrollPage: scroll_by(app.inspector_scroll, back ? -kPageScrollLines : kPageScrollLines); break;
        case KeyAction::SeekStart: seek_playback(app, SeekKey::Home); break;
        case KeyAction::SelectFirst: select_end(app, true); break;
        case KeyAction::SelectLast: select_end(app, false); break;
        case KeyAction::Seek: seek_playback(app, back ? SeekKey::Left : SeekKey::Right); break;
        case KeyAction::Pan: scroll_by(app.inspector_offset, back ? -kPanColumns : kPanColumns); break;
        case KeyAction::Activate: activate_selection(app); break;
        case KeyAction::Back: navigate_back(app); break;
        case KeyAction::PauseResume: send_on_playback_state(app); break;
        case KeyAction::ToggleSide: toggle_side(app); break;
        case KeyAction::CycleStatus:
            app.result_filter = next_result_filter(app.result_filter);
            tell_backend(app, rebuild_rows(app));
            break;
        case KeyAction::ToggleRaw:
            app.raw_evidence = !app.raw_evidence;
            app.inspector_scroll = 0;
            break;
        case KeyAction::PlanExperiment: open_experiment_form(app, FormKind::PlanExperiment); break;
        case KeyAction::FinishExperiment: open_experiment_form(app, FormKind::FinishExperiment); break;
        case KeyAction::ExperimentResults: open_experiment_results(app); break;
        case KeyAction::AttachExperiment:
            if (auto i = run_index_of_selection(app))
                send_request(app, RequestKind::AttachExperiment, json{{"result_index", static_cast<std::uint64_t>(*i)}});
            break;
        case KeyAction::ExportElsewhere:
            app.notice = "Export works from Graph, Topics, Nodes, TF or Changes; select an entity there first";
            break;
        case KeyAction::CopyCheck: copy_to_terminal_clipboard(app); break;
        case KeyAction::OpenLaunchLog: open_launch_log(app); break;
        case KeyAction::OpenAssistant: open_assistant(app); break;
        default: break;  // the actions of the other contexts
    }
    return true;
}

// Who takes the key: the open palette, assistant (or its prompt line), experiment form, filter
// line, help or launch-log viewer (or its search line), in that order, else the main map.
KeyContext key_context(const TerminalApp& app) {
    if (app.screen.palette()) return KeyContext::Palette;
    if (const AssistantOverlay* assistant = app.screen.assistant())
        return assistant->prompt_editing ? KeyContext::Prompt : KeyContext::Assistant;
    if (app.screen.form()) return KeyContext::ExperimentForm;
    if (app.filter_editing) return KeyContext::Filter;
    if (app.screen.help_open()) return KeyContext::Help;
    if (const LaunchLogOverlay* log = app.screen.log())
        return log->log_search_editing ? KeyContext::LogSearch : KeyContext::LaunchLog;
    return KeyContext::Main;
}

// The contexts that type text keep the notice shown under them; the others clear it.
bool clears_notice(KeyContext context) {
    return context == KeyContext::Help || context == KeyContext::LogSearch || context == KeyContext::LaunchLog ||
           context == KeyContext::Main;
}

}  // namespace

bool handle_key(TerminalApp& app, const term::KeyEvent& key) {
    const KeyContext context = key_context(app);
    const KeyBinding* binding = find_key_binding(key, context, app.view);
    if (binding && binding->context == KeyContext::Always) {
        save_view_state(app);
        return false;
    }
    if (clears_notice(context) && !app.notice_sticky) app.notice.clear();
    // A row that sends a request does so in whatever context it is bound.
    if (binding && binding->action == KeyAction::Send) {
        send_request(app, *binding->request);
        return true;
    }
    if (context != KeyContext::Main) return run_overlay_key(app, context, binding, key);
    if (!binding) return true;
    const ViewState before = view_state_snapshot(app);
    if (!run_main_key(app, *binding, key)) return false;
    if (view_state_snapshot(app) != before) save_view_state(app);
    return true;
}

}  // namespace qv
