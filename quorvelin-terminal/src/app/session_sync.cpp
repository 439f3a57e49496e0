#include "app/session_sync.hpp"

#include <algorithm>
#include <array>

#include "app/actions.hpp"
#include "app/list_models.hpp"
#include "model/sanitize.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"
#include "model/value_text.hpp"

namespace qv {

namespace {

ViewId view_of_selection(std::string_view id) {
    if (is_row_kind(id, RowKind::Node)) return ViewId::Nodes;
    if (is_row_kind(id, RowKind::Frame)) return ViewId::TF;
    return ViewId::Topics;
}

void restore_saved_view(TerminalApp& app) {
    const json* state = json_member(app.model.session, "view_state");
    if (!state || !state->is_object()) return;
    const std::optional<std::uint64_t> tab = json_unsigned(json_member(*state, "tab"));
    const std::string* filter = json_string_member(*state, "filter");
    const std::string* selected = json_string_member(*state, "selected_id");
    // Bounded in characters, as they are saved.
    if (!tab || !view_from_index(*tab) || !filter || utf8_char_count(*filter) > kViewStateFilterChars || !selected ||
        utf8_char_count(*selected) > kViewStateIdChars)
        return;
    // Both as written: the id is found among the rows' ids, and an unchanged view is not sent back.
    const std::string& id = *selected;
    app.last_view_state = ViewState{*filter, id, *view_from_index(*tab)};
    app.view = *view_from_index(*tab);
    app.filter = *filter;
    rebuild_rows(app);
    if (select_row_with_id(app, id) || id.empty()) return;
    if (kCaptureRowViews.contains(app.view)) {
        app.pending_selection = id;
    } else {
        app.selected_id = id;
    }
}

// The member values a kept connection is recognised by after a reload.
using ConnectionKey = std::array<json, 4>;
ConnectionKey connection_key(const json& edge) {
    return {json_at(edge, "node"), json_at(edge, "topic"), json_at(edge, "direction"), json_at(edge, "type")};
}
bool same_connection(const ConnectionKey& a, const ConnectionKey& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!json_equal(a[i], b[i])) return false;
    return true;
}

std::string unavailable_label(const NavRow& row) {
    if (const std::string* name = json_string_member(row.data, "name")) return "[unavailable] " + sanitize_display_text(*name);
    const std::size_t colon = row.id().find(':');
    return "[unavailable] " + (colon == std::string::npos ? std::string("unknown") : string_value_text(row.id().substr(colon + 1)));
}

// What a reload keeps of the selection before the model is replaced.
struct KeptSelection {
    std::string id;
    std::optional<NavRow> row;  // in the entity views: the selected row, copied whole
    std::optional<ConnectionKey> connection;
    std::size_t connection_index = 0;
};

KeptSelection keep_selection(const TerminalApp& app) {
    KeptSelection kept;
    kept.id = app.selected_id;
    if (kEntityViews.contains(app.view)) {
        auto it = std::find_if(app.rows.begin(), app.rows.end(), [&](const NavRow& r) { return r.id() == kept.id; });
        if (it != app.rows.end()) kept.row = *it;
    }
    const std::vector<NavRow> edges = entity_edges(app.model, kept.id);
    if (app.selected_connection < edges.size()) kept.connection = connection_key(edges[app.selected_connection].data);
    kept.connection_index = app.selected_connection;
    return kept;
}

// Said when a reload drops the baseline capture that was on screen.
constexpr std::string_view kBaselineGoneNotice = "Baseline capture no longer in this session; viewing current capture";

// The new model on the side that was viewed, and its rows built; the backend, which wrote the
// new document, is told nothing of the selection the rebuild makes. A baseline viewed that the
// new document no longer has gives way to the current capture: true then.
bool install_model(TerminalApp& app, SessionModel model, bool baseline) {
    app.model = std::move(model);
    const bool baseline_gone = baseline && !has_baseline_capture(app.model);
    const bool side = baseline && !baseline_gone;
    // The side was switched while the model was built, or the baseline went.
    if (app.model.baseline() != side) build_baseline_model(app.model, side);
    rebuild_rows(app);
    make_room_for_rows(app);
    return baseline_gone;
}

void reject_reload(TerminalApp& app, const AppError& error) noexcept {
    try {
        app.notice = "Refresh rejected; retaining previous capture: " + error.display_text();
    } catch (...) {
        // No memory even for the text: the short form.
        app.notice.clear();
        app.notice.shrink_to_fit();
        try {
            app.notice = "Refresh rejected";
        } catch (...) {
        }
    }
    app.notice_sticky = true;
}

// A saved selection not found at start-up is dropped once the capture has arrived.
void retry_pending_selection(TerminalApp& app) {
    if (!app.pending_selection) return;
    const json* current = json_member(app.model.session, "current");
    // Found now, it is the user's saved choice the backend hears of, as a key would tell it.
    const std::optional<SelectionChange> found = select_row_with_id(app, *app.pending_selection);
    if (found) tell_backend(app, *found);
    if (found || (current && current->is_object()) || !app.rows.empty()) app.pending_selection.reset();
}

// The old row selected again, or a vanished entity kept as an "[unavailable]" first row.
void restore_selection(TerminalApp& app, const KeptSelection& kept) {
    auto found = std::find_if(app.rows.begin(), app.rows.end(), [&](const NavRow& r) { return r.id() == kept.id; });
    const bool present = found != app.rows.end();
    if (app.view == ViewId::Health && is_row_kind(kept.id, RowKind::Problem) && !present)
        app.notice = "The selected problem is no longer reported; showing the summary";
    if (present) {
        app.selected = static_cast<std::size_t>(found - app.rows.begin());
        app.selected_id = kept.id;
        return;
    }
    if (!kept.row) return;
    const json* graph = json_member(viewed_capture(app.model), app.view == ViewId::TF ? "tf" : "graph");
    if (!graph || !graph->is_object()) return;
    NavRow row = *kept.row;
    row.set_label(unavailable_label(row));
    if (row.data->is_null()) row.data = json::object();
    // Other data values cannot carry the marker; the row is kept with its label only.
    if (row.data->is_object()) row.data["observation_unavailable"] = true;
    app.rows.insert_front(std::move(row));
    app.selected = 0;
    app.selected_id = kept.id;
    app.notice = string_value_text(kept.id) + " absent from latest capture; prior selection retained";
}

// The kept entity's connection found again among its new edges, or marked gone.
void restore_connection(TerminalApp& app, const KeptSelection& kept) {
    if (app.selected_id != kept.id) return;
    constexpr std::string_view kGone = "Selected connection disappeared; use ↑/↓ to select another";
    if (kept.connection) {
        const std::vector<NavRow> edges = entity_edges(app.model, kept.id);
        auto it = std::find_if(edges.begin(), edges.end(),
                               [&](const NavRow& e) { return same_connection(connection_key(e.data), *kept.connection); });
        if (it != edges.end()) {
            app.selected_connection = static_cast<std::size_t>(it - edges.begin());
        } else {
            app.selected_connection = kNoConnection;
            app.notice = kGone;
        }
    } else if (kept.connection_index == kNoConnection) {
        app.selected_connection = kNoConnection;
        app.notice = kGone;
    } else {
        app.selected_connection = 0;
    }
}

}  // namespace

void apply_startup_selection(TerminalApp& app) {
    rebuild_rows(app);
    const json& root = app.model.session;
    const std::string* selection = json_string_member(root, "selection");
    bool done = false;
    if (const std::string* result = json_string_member(root, "result_selection")) {
        switch_view(app, ViewId::Results);
        if (select_row_with_id(app, *result)) {
            if (selection) app.selected_id = *selection;
            done = true;
        } else {
            app.last_result_id.reset();
            switch_view(app, ViewId::Health);
        }
    }
    if (!done && selection) {
        switch_view(app, view_of_selection(*selection));
        select_row_with_id(app, *selection);
    }
    restore_saved_view(app);
    if (!app.last_view_state) app.last_view_state = view_state_snapshot(app);
    make_room_for_rows(app);
}

std::optional<SessionModel> reload_session(TerminalApp& app, Result<SessionModel> loaded) {
    if (!loaded) {
        reject_reload(app, loaded.error());
        return std::nullopt;
    }
    std::optional<InspectorState> before;
    std::optional<SessionModel> old;
    bool baseline_gone = false;
    try {
        KeptSelection kept = keep_selection(app);
        before.emplace(static_cast<const InspectorState&>(app));
        const bool baseline = app.model.baseline();
        old.emplace(std::move(app.model));
        baseline_gone = install_model(app, std::move(loaded).value(), baseline);
        // A baseline row is not kept as "[unavailable]" among the current capture's rows.
        if (baseline_gone) kept.row.reset();
        retry_pending_selection(app);
        restore_selection(app, kept);
        restore_connection(app, kept);
    } catch (...) {
        // Out of memory while the rows were made: the previous capture comes back whole, with
        // the rows and selection it had.
        const std::exception_ptr failure = std::current_exception();
        if (old) app.model = std::move(*old);
        if (before) static_cast<InspectorState&>(app) = std::move(*before);
        try {
            reject_reload(app, load_exception_error(failure));
        } catch (...) {
            reject_reload(app, AppError::other(""));
        }
        return std::nullopt;
    }
    if (app.notice_sticky) {
        app.notice.clear();
        app.notice_sticky = false;
    }
    if (baseline_gone) {
        try {
            app.notice = kBaselineGoneNotice;
        } catch (...) {
            // The current capture shows all the same, its header saying so.
        }
    }
    return old;
}

}  // namespace qv
