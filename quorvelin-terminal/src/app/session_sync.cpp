#include "app/session_sync.hpp"

#include <algorithm>
#include <array>

#include "app/actions.hpp"
#include "model/sanitize.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"

namespace qv {

namespace {

ViewId view_of_selection(std::string_view id) {
    if (is_row_kind(id, RowKind::Node)) return ViewId::Nodes;
    if (is_row_kind(id, RowKind::Frame)) return ViewId::TF;
    return ViewId::Topics;
}

bool has_row(const TerminalApp& app, std::string_view id) {
    return std::any_of(app.rows.begin(), app.rows.end(), [&](const NavRow& r) { return r.id() == id; });
}

void restore_saved_view(TerminalApp& app) {
    const json* state = json_member(app.model.session, "view_state");
    if (!state || !state->is_object()) return;
    const std::optional<std::uint64_t> tab = json_unsigned(json_member(*state, "tab"));
    const std::string* filter = json_string_member(*state, "filter");
    const std::string* selected = json_string_member(*state, "selected_id");
    // Bounded in characters, as they are saved.
    if (!tab || *tab > 9 || !filter || utf8_char_count(*filter) > kViewStateFilterChars || !selected ||
        utf8_char_count(*selected) > kViewStateIdChars)
        return;
    app.last_view_state = json{{"filter", *filter}, {"selected_id", *selected}, {"tab", *tab}};
    app.view = *view_from_index(*tab);
    app.filter = sanitize_display_text(*filter);
    rebuild_rows(app);
    if (select_row_with_id(app, *selected) || selected->empty()) return;
    if (kCaptureRowViews.contains(app.view)) {
        app.pending_selection = *selected;
    } else {
        app.selected_id = *selected;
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
    return "[unavailable] " + (colon == std::string::npos ? std::string("unknown") : row.id().substr(colon + 1));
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
    app.send_enabled = true;
    if (!app.last_view_state) app.last_view_state = view_state_snapshot(app);
}

bool reload_session(TerminalApp& app, const std::string& path) {
    auto loaded = load_session(path);
    if (!loaded) {
        app.notice = "Refresh rejected; retaining previous capture: " + loaded.error().display_text();
        app.notice_sticky = true;
        return false;
    }
    const std::string old_id = app.selected_id;
    std::optional<NavRow> kept_row;
    if (kEntityViews.contains(app.view)) {
        auto it = std::find_if(app.rows.begin(), app.rows.end(), [&](const NavRow& r) { return r.id() == old_id; });
        if (it != app.rows.end()) kept_row = *it;
    }
    std::optional<ConnectionKey> kept_connection;
    {
        const std::vector<NavRow> edges = entity_edges(app.model, old_id);
        if (app.selected_connection < edges.size()) kept_connection = connection_key(edges[app.selected_connection].data);
    }
    const std::size_t old_connection = app.selected_connection;

    const bool baseline = app.model.baseline();
    app.model = build_entity_model(std::move(loaded).value());
    if (baseline) build_baseline_model(app.model, true);
    app.send_enabled = false;
    rebuild_rows(app);
    app.send_enabled = true;

    if (app.pending_selection) {
        const json* current = json_member(app.model.session, "current");
        if (select_row_with_id(app, *app.pending_selection) || (current && current->is_object()) || !app.rows.empty())
            app.pending_selection.reset();
    }
    const bool old_row_present = has_row(app, old_id);
    if (app.view == ViewId::Health && is_row_kind(old_id, RowKind::Problem) && !old_row_present)
        app.notice = "The selected problem is no longer reported; showing the summary";

    if (old_row_present) {
        app.selected = static_cast<std::size_t>(
            std::find_if(app.rows.begin(), app.rows.end(), [&](const NavRow& r) { return r.id() == old_id; }) -
            app.rows.begin());
        app.selected_id = old_id;
    } else if (kept_row) {
        const json* graph = json_member(viewed_capture(app.model), app.view == ViewId::TF ? "tf" : "graph");
        if (graph && graph->is_object()) {
            NavRow row = std::move(*kept_row);
            row.set_label(unavailable_label(row));
            if (row.data->is_null()) row.data = json::object();
            // Other data values cannot carry the marker; the row is kept with its label only.
            if (row.data->is_object()) row.data["observation_unavailable"] = true;
            app.rows.insert(app.rows.begin(), std::move(row));
            app.selected = 0;
            app.selected_id = old_id;
            app.notice = sanitize_display_text(old_id) + " absent from latest capture; prior selection retained";
        }
    }

    if (app.selected_id == old_id) {
        constexpr std::string_view kGone = "Selected connection disappeared; use ↑/↓ to select another";
        if (kept_connection) {
            const std::vector<NavRow> edges = entity_edges(app.model, old_id);
            auto it = std::find_if(edges.begin(), edges.end(),
                                   [&](const NavRow& e) { return same_connection(connection_key(e.data), *kept_connection); });
            if (it != edges.end()) {
                app.selected_connection = static_cast<std::size_t>(it - edges.begin());
            } else {
                app.selected_connection = kNoConnection;
                app.notice = kGone;
            }
        } else if (old_connection == kNoConnection) {
            app.selected_connection = kNoConnection;
            app.notice = kGone;
        } else {
            app.selected_connection = 0;
        }
    }
    if (app.notice_sticky) {
        app.notice.clear();
        app.notice_sticky = false;
    }
    return true;
}

}  // namespace qv
