/*
 * Carries out what the user asks for in the terminal: moving between views and rows, going back,
 * paging the launch log, filling in experiment forms and seeking playback. Each action changes
 * TerminalApp, which holds all the state shared here, and where the backend is involved sends it a
 * request. Changing the view or filter must be followed by rebuilding the rows before a row is
 * looked up by id. Functions that move the selection return a SelectionChange, and the caller
 * hands it to tell_backend() so that a newly selected result is announced.
 */
#include "app/actions.hpp"

#include <algorithm>
#include <cmath>

#include <sys/ioctl.h>
#include <unistd.h>

#include "app/request_channel.hpp"
#include "model/sanitize.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"
#include "model/value_text.hpp"
#include "texts/problems.hpp"
#include "texts/text_util.hpp"
#include "views/layout.hpp"
#include "app/list_models.hpp"

namespace qv {

namespace {

// The selected row's id, or the remembered one when no row is selected.
const std::string& current_place_id(const TerminalApp& app) {
    const NavRow* row = selected_row(app);
    return row ? row->id() : app.selected_id;
}

// Tells which view lists the entity an id names. An id of another kind, such as a run, gives
// nullopt, and follow_id() then leaves everything as it is.
std::optional<ViewId> view_of_id(std::string_view id) {
    if (id.size() < 5) return std::nullopt;
    if (is_row_kind(id, RowKind::Node)) return ViewId::Nodes;
    if (is_row_kind(id, RowKind::Frame)) return ViewId::TF;
    if (is_row_kind(id, RowKind::Topic)) return ViewId::Topics;
    if (is_row_kind(id, RowKind::Problem) || id == kHealthSummaryId) return ViewId::Health;
    return std::nullopt;
}

// True for empty text as well, since all_of holds on an empty range, so an empty form answer is
// refused too.
bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

// Falls back to 24 rows when stdout is not a terminal or reports a height of zero.
std::uint16_t terminal_rows() {
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return 24;
}

}  // namespace

void tell_backend(TerminalApp& app, SelectionChange change) {
    if (change.new_result && app.last_result_id && app.requests_path)
        send_request(app, RequestKind::SelectResult, json{{"result_id", *app.last_result_id}});
}

SelectionChange rebuild_rows(TerminalApp& app) { return build_list_models(app); }

// Brings the remembered ids in line with the selected row and reports whether a different result
// is now selected. The connection index goes back to 0 because it counts within the selected
// entity's connections.
SelectionChange select_result_sync(TerminalApp& app) {
    app.selected_connection = 0;
    const NavRow* row = selected_row(app);
    if (!row) {
        // With no row to select, only the id that belongs to this kind of view is dropped.
        // Forgetting the last result means that selecting it again later counts as new; views
        // outside both groups keep selected_id.
        if (app.view == ViewId::Results) {
            app.last_result_id.reset();
        } else if (kEntityOrChangeViews.contains(app.view)) {
            app.selected_id.clear();
        }
        return {};
    }
    if (app.view != ViewId::Results) {
        app.selected_id = row->id();
        return {};
    }
    // Staying on the same result reports no change, so rebuilding the rows does not request it
    // again.
    if (app.last_result_id == row->id()) return {};
    app.last_result_id = row->id();
    return {.new_result = true};
}

// Gives nullopt and leaves the selection alone when no row has this id, for instance because the
// filter hides it.
std::optional<SelectionChange> select_row_with_id(TerminalApp& app, std::string_view id) {
    auto it = std::find_if(app.rows.begin(), app.rows.end(), [&](const NavRow& r) { return r.id() == id; });
    if (it == app.rows.end()) return std::nullopt;
    app.selected = static_cast<std::size_t>(it - app.rows.begin());
    return select_result_sync(app);
}

// The filter is cleared before the rebuild so that the new view's rows are not narrowed by text
// typed for the old one.
SelectionChange switch_view(TerminalApp& app, ViewId view) {
    app.view = view;
    app.filter.clear();
    app.inspector_scroll = 0;
    app.inspector_focus = false;
    return rebuild_rows(app);
}

ViewState view_state_snapshot(const TerminalApp& app) {
    return {app.filter, utf8_prefix(current_place_id(app), kViewStateIdChars), app.view};
}

json view_state_json(const ViewState& state) {
    return {{"filter", state.filter},
            {"selected_id", state.selected_id},
            {"tab", static_cast<std::uint64_t>(view_index(state.view))}};
}

void save_view_state(TerminalApp& app) {
    if (!app.requests_path) return;
    ViewState state = view_state_snapshot(app);
    if (app.last_view_state == state) return;
    // The state is remembered only once the request has been sent, so after a failed send the next
    // call tries again instead of taking it for saved.
    if (send_request(app, RequestKind::SaveView, view_state_json(state))) app.last_view_state = std::move(state);
}

// Records the place being left, so it must run before the view changes. Beyond kHistoryLimit the
// oldest entry is dropped.
void push_history(TerminalApp& app) {
    app.history.push_back({current_place_id(app), app.filter, app.view, app.inspector_focus});
    if (app.history.size() > kHistoryLimit) app.history.erase(app.history.begin());
}

void navigate_back(TerminalApp& app) {
    if (app.history.empty()) return;
    HistoryEntry entry = std::move(app.history.back());
    app.history.pop_back();
    // The order matters: switch_view() clears the filter and the inspector focus, so both are
    // restored after it. The rows are then rebuilt under the old filter before the old id is
    // looked up. If that row is gone, the selection stays where the rebuild put it.
    tell_backend(app, switch_view(app, entry.view));
    app.filter = entry.filter;
    tell_backend(app, rebuild_rows(app));
    if (auto change = select_row_with_id(app, entry.selected_id)) tell_backend(app, *change);
    app.inspector_focus = entry.inspector_focus;
}

void follow_id(TerminalApp& app, std::string_view id) {
    const std::optional<ViewId> target = view_of_id(id);
    if (!target) return;
    push_history(app);
    tell_backend(app, switch_view(app, *target));
    if (auto change = select_row_with_id(app, id)) {
        tell_backend(app, *change);
        return;
    }
    // By now the view has changed and the history entry exists, so the user sees the notice in the
    // target view and can still go back.
    app.notice = string_value_text(id) + " is not in the " + (app.model.baseline() ? "baseline" : "current") +
                 " capture";
}

std::optional<std::size_t> run_index_of_selection(const TerminalApp& app) {
    const NavRow* row = selected_row(app);
    const json& runs = json_at(app.model.session, "runs");
    if (!row || !runs.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string key = run_retained_id(runs[i], i);
        if (row->id() == row_id(RowKind::Run, key)) return i;
        // A check row belongs to the run whose key comes before the colon. Comparing with the
        // colon included keeps run "a1" from claiming the check "a10:x".
        if (is_row_kind(row->id(), RowKind::Check) && row_id_name(row->id(), RowKind::Check).starts_with(key + ":")) return i;
    }
    return std::nullopt;
}

void launch_log_request(TerminalApp& app, std::uint64_t start, std::uint16_t rows) {
    if (LaunchLogOverlay* log = app.screen.log()) log->log_scroll = 0;
    // Leaves 17 rows for everything but log lines and asks for 1 to 80 lines: 24 rows give 7, and
    // 97 or more give 80. Heights below 18 are handled first, because the unsigned subtraction
    // would wrap for fewer than 17 rows.
    const std::uint64_t limit = rows < 18 ? 1 : std::min<std::uint64_t>(rows - 17u, 80);
    json params = {{"start", start},
                   {"limit", limit},
                   {"query", app.log_query},
                   {"severity", std::string(log_severity_name(app.log_severity))},
                   {"context", static_cast<std::uint64_t>(app.log_context)}};
    send_request(app, RequestKind::LaunchLog, params);
}

void open_launch_log_page(TerminalApp& app, std::uint64_t start) { launch_log_request(app, start, terminal_rows()); }

void open_launch_log(TerminalApp& app) {
    const std::string* log = json_string(json_path(app.model.session, {"runtime", "launch", "log"}));
    if (!log || log->empty()) {
        app.notice = "No retained launch log is available for this session";
        return;
    }
    app.screen.overlay = LaunchLogOverlay{};
    open_launch_log_page(app, 0);
}

void send_ai_context(TerminalApp& app) {
    json params;
    // In the results view a check row resolves to the run that owns it, while selection_id still
    // names the check itself. A run index implies a selected row, so indexing app.rows below is
    // within range.
    const std::optional<std::size_t> run = app.view == ViewId::Results ? run_index_of_selection(app) : std::nullopt;
    if (run) {
        params = {{"result_id", json_at(json_at(app.model.session, "runs")[*run], "retained_id")},
                  {"result_index", static_cast<std::uint64_t>(*run)},
                  {"selection_id", app.rows[app.selected].id()}};
    } else {
        params = {{"selection_id", app.selected_id}};
    }
    send_request(app, RequestKind::AiContext, params);
}

void open_experiment_form(TerminalApp& app, FormKind kind) {
    if (!capability_enabled(app.model.session, request_kind(form_request(kind)).capability)) {
        app.notice = "Attach --task to plan or conclude experiments";
        return;
    }
    std::string id;
    // A selected experiment wins over the session's active one. With neither the id stays empty,
    // which a plan accepts but a conclusion does not.
    if (is_row_kind(app.selected_id, RowKind::Experiment)) {
        id = row_id_name(app.selected_id, RowKind::Experiment);
    } else if (const std::string* active = json_string_member(app.model.session, "active_experiment_id");
               active && !active->empty()) {
        id = *active;
    }
    if (kind == FormKind::FinishExperiment && id.empty()) {
        app.notice = "Select an experiment before recording a conclusion";
        return;
    }
    app.screen.overlay = ExperimentFormOverlay{kind, std::move(id)};
}

// Called once per answer: it stores the input and clears the field until the last answer arrives,
// then sends them all. A plan takes five answers and a conclusion two, in the order in which they
// are read below.
void submit_experiment_form(TerminalApp& app) {
    ExperimentFormOverlay* form = app.screen.form();
    if (!form || blank(form->form_input)) return;
    std::vector<std::string> answers = form->form_answers;
    answers.push_back(form->form_input);
    const bool plan = form->kind == FormKind::PlanExperiment;
    if (answers.size() < (plan ? 5u : 2u)) {
        form->form_answers = std::move(answers);
        form->form_input.clear();
        return;
    }
    json params;
    if (plan) {
        // Answers were gathered in a copy, so a rejected value leaves the four stored answers and
        // the typed text in the form, and the user can correct just this one.
        auto variables = parse_session_json(answers[4]);
        if (!variables || !variables.value().is_object()) {
            app.notice = "Variables must be a JSON object; edit or Esc to cancel";
            return;
        }
        params = {{"hypothesis", answers[0]},
                  {"prediction", answers[1]},
                  {"test", answers[2]},
                  {"criteria_identity", answers[3]},
                  {"variables", std::move(variables).value()}};
    } else {
        params = {{"experiment_id", form->form_experiment_id}, {"outcome", answers[0]}, {"conclusion", answers[1]}};
    }
    send_request(app, form_request(form->kind), params);
    app.screen.close_overlay();
}

void activate_selection(TerminalApp& app) {
    if (app.view == ViewId::Health) {
        const NavRow* row = selected_row(app);
        if (!row) return;
        // A launch problem opens the log even if it also names a target; other problems lead to
        // their target, and one without a target does nothing.
        if (problem_source(row->data) == ProblemSource::Launch) {
            open_launch_log(app);
        } else if (const std::string* target = json_string_member(row->data, "target")) {
            follow_id(app, *target);
        }
        return;
    }
    if (app.view == ViewId::Changes) return;
    if (app.view == ViewId::Project && is_row_kind(app.selected_id, RowKind::Experiment)) {
        send_request(app, RequestKind::SelectExperiment, json{{"experiment_id", row_id_name(app.selected_id, RowKind::Experiment)}});
        return;
    }
    const std::vector<NavRow> connections = entity_edges(app.model, app.selected_id);
    // Also covers an entity without connections, where index 0 is already out of range.
    if (app.selected_connection >= connections.size()) return;
    follow_id(app, connections[app.selected_connection].id());
}

void seek_playback(TerminalApp& app, SeekKey key) {
    const json& playback = json_at(app.model.session, {"runtime", "playback"});
    // A missing or non-boolean "seek" counts as unavailable, just like false.
    if (json_bool(json_member(playback, "seek")) != true) {
        app.notice = "Seek unavailable: the owned player has no seek service";
        return;
    }
    const std::optional<double> duration = json_number(json_path(playback, {"recording", "duration_s"}));
    if (!duration || !(*duration > 0)) {
        app.notice = "Seek unavailable: the recording duration is unknown";
        return;
    }
    const std::optional<double> position = json_number(json_member(playback, "position_s"));
    double target = 0;
    // Home needs no known position, as its target is 0; the arrow keys move relative to the
    // position and stop here without one.
    if (key != SeekKey::Home) {
        if (!position) {
            app.notice = "Position unknown; press Home to seek to the start";
            return;
        }
        // Steps 5 seconds and stays inside the recording. From 3 s, Left gives 0; from 7 s of 10
        // s, Right gives 9.999 rather than 12, just short of the end. The inner max keeps that
        // limit from going negative for a recording under a millisecond.
        target = key == SeekKey::Left ? std::max(*position - 5, 0.0)
                                      : std::min(*position + 5, std::max(*duration - 0.001, 0.0));
    }
    send_request(app, RequestKind::Seek, json{{"offset_s", target}});
}

}  // namespace qv
