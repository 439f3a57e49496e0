/*
 * Builds the shown rows as a view onto the cached row list: the whole list when nothing filters,
 * otherwise indices picked from it. The shared pointer handed to app.rows points at the cached
 * rows but shares ownership with app.model.facts, so the facts stay alive as long as the shown
 * rows refer to them. The selection is carried over by id, since a row's index changes with the
 * filter.
 */
#include "app/list_models.hpp"

#include <algorithm>

#include "app/actions.hpp"
#include "model/sanitize.hpp"
#include "model/value_text.hpp"
#include "texts/session_facts.hpp"

namespace qv {

namespace {

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

}  // namespace

void make_room_for_rows(TerminalApp& app) {
    std::size_t longest = 0;
    for (const auto& list : session_facts(app.model).views)
        if (list) longest = std::max(longest, list->rows.size());
    app.rows.reserve(longest);
}

SelectionChange build_list_models(TerminalApp& app) {
    // The id is copied out before app.rows is replaced below; afterwards app.selected would index
    // a different list. Results goes by last_result_id instead of the highlighted row.
    std::optional<std::string> previous;
    if (app.view == ViewId::Results) {
        previous = app.last_result_id;
    } else if (app.selected < app.rows.size()) {
        previous = app.rows[app.selected].id();
    }
    ViewRowList& list = cached_view_rows(app, app.view);
    const std::vector<NavRow>& rows = list.rows;
    const std::string filter = match_form(app.filter);
    const std::string_view status = result_filter_text(app.result_filter);
    const bool results = app.view == ViewId::Results;
    const bool by_status = results && app.result_filter != ResultStatusFilter::All;
    // Must come before the loop, which dereferences lower_labels and lower_ids whenever the filter
    // is not empty.
    if (!filter.empty()) ensure_lower_texts(list);
    // The shown rows are the cached list's own, by index: nothing is copied.
    std::shared_ptr<const std::vector<NavRow>> shared(app.model.facts, &rows);
    if (filter.empty() && !by_status) {
        app.rows.show_all(std::move(shared));
    } else {
        app.rows.show_picked(std::move(shared));
        // A result row kept brings its run's row along, once, before it.
        std::optional<std::size_t> run;
        bool run_shown = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const NavRow& r = rows[i];
            const bool text_ok = filter.empty() || contains((*list.lower_labels)[i], filter) ||
                                 contains((*list.lower_ids)[i], filter);
            const bool status_ok = !by_status || value_text(json_member(r.data, "status")) == status;
            const bool keep = text_ok && status_ok;
            // Relies on a run's row standing before its results. With rows run, result 1, result 2
            // and only result 2 matching, index 0 is remembered but not picked; result 2 then
            // picks 0 and itself, giving 0, 2. A run kept in its own right sets run_shown, so its
            // results do not pick it again.
            if (results && is_row_kind(r.id(), RowKind::Run)) {
                run = i;
                run_shown = keep;
            } else if (keep && run && !run_shown) {
                app.rows.pick(*run);
                run_shown = true;
            }
            if (keep) app.rows.pick(i);
        }
    }
    app.selected = 0;
    // The search goes over the shown rows, so the index found is a position in the thinned list,
    // not in the cached one.
    if (previous) {
        auto it = std::find_if(app.rows.begin(), app.rows.end(), [&](const NavRow& r) { return r.id() == *previous; });
        if (it != app.rows.end()) app.selected = static_cast<std::size_t>(it - app.rows.begin());
    }
    return select_result_sync(app);
}

}  // namespace qv
