// The unfiltered rows of each view, built once per document and side.
#include <algorithm>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/value_text.hpp"
#include "texts/problems.hpp"
#include "texts/session_facts.hpp"
#include "texts/text_util.hpp"

namespace qv {

namespace {

// Rows whose texts lie side by side in one list that every row's handle keeps alive: a copy
// of a row then touches that one owner, not a holder of its own.
struct SharedTexts {
    std::shared_ptr<std::vector<FixedRowTexts>> texts = std::make_shared<std::vector<FixedRowTexts>>();
    explicit SharedTexts(std::size_t n) { texts->reserve(n); }
    // The texts stay where they are: the list was reserved for every row beforehand.
    std::shared_ptr<const DeferredRowTexts> add(std::string id, std::string label) {
        return std::shared_ptr<const DeferredRowTexts>(texts, &texts->emplace_back(std::move(id), std::move(label)));
    }
};

void entity_rows(const TerminalApp& app, EntityKind kind, std::vector<NavRow>& out) {
    out.reserve(app.model.entities.size());
    SharedTexts texts(app.model.entities.size());
    for (std::size_t i = 0; i < app.model.entities.size(); ++i) {
        if (app.model.entity_kinds[i] != kind) continue;
        const json& e = app.model.entities[i];
        out.emplace_back(texts.add(id_text(json_member(e, "id")), value_text(json_member(e, "name"))),
                         RowData::shared(app.model.share(e)));
    }
}

void result_rows(const SessionModel& m, const json& runs, std::vector<NavRow>& out) {
    if (!runs.is_array()) return;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const json& run = runs[i];
        const std::string key = run_retained_id(run, i);
        out.push_back({row_id(RowKind::Run, key),
                       "[" + value_text(json_member(run, "status")) + "] " + value_text(json_member(run, "title")),
                       RowData::shared(m.share(run))});
        const json* stages = json_member(run, "stages");
        if (!stages || !stages->is_array()) continue;
        for (std::size_t s = 0; s < stages->size(); ++s) {
            const json& st = (*stages)[s];
            out.push_back({row_id(RowKind::Check, key + ":" + uint_text(s)),
                           "  [" + value_text(json_member(st, "status")) + "] " + value_text(json_member(st, "label")),
                           RowData::shared(m.share(st))});
        }
    }
}

void project_rows(const SessionModel& m, std::vector<NavRow>& out) {
    const TerminalSession& session = m.session;
    out.push_back({std::string(kProjectSummaryId), "Project / saved profile", RowData::shared(m.share(json_at(session, "project")))});
    const json* task = json_member(session, "task");
    if (!task || !task->is_object()) return;
    out.push_back({std::string(kTaskHistoryId), "Task history / evidence freshness", RowData::shared(m.share(*task))});
    const json* experiments = json_member(*task, "experiments");
    if (!experiments || !experiments->is_array()) return;
    const json& active = json_at(session, "active_experiment_id");
    for (const auto& ex : *experiments) {
        const json& id = json_at(ex, "id");
        std::string label = json_equal(id, active) ? "●" : " ";
        label += " [";
        const json* result = json_member(ex, "result");
        label += result ? value_text(json_member(*result, "outcome")) : std::string("planned");
        label += "] ";
        label += value_text(json_member(ex, "hypothesis"));
        out.push_back({row_id(RowKind::Experiment, id_text(&id)), std::move(label), RowData::shared(m.share(ex))});
    }
}

void change_rows(const SessionModel& m, const json& changes, std::vector<NavRow>& out) {
    if (!changes.is_array()) return;
    for (const auto& c : changes) {
        std::string status = value_text(json_member(c, "status"));
        status = pad_right(status, 7);
        out.push_back({id_text(json_member(c, "id")), status + " " + value_text(json_member(c, "name")),
                       RowData::shared(m.share(c))});
    }
}


// The rows of `view`, whatever view the app shows.
std::vector<NavRow> build_view_rows(const TerminalApp& app, ViewId view) {
    std::vector<NavRow> out;
    const SessionModel& m = app.model;
    const TerminalSession& session = m.session;
    switch (view) {
        case ViewId::Health: {
            const std::shared_ptr<const ProblemList>& owner = shared_problems(m);  // keeps both kinds alive
            out.reserve(owner->order.size() + 1);
            SharedTexts texts(owner->order.size());
            out.push_back({std::string(kHealthSummaryId), "System at a glance", json()});
            // A derived problem's texts and object are made when the row is first read. A
            // finding's texts are copied now, next to each other: read from all over the
            // document, 40,000 of them would make the first filter keystroke miss its frame.
            for (const ProblemRef& r : owner->order) {
                if (r.finding) {
                    out.emplace_back(texts.add(r.row_id(), r.row_label()),
                                     RowData::shared(std::shared_ptr<const json>(owner, r.finding)));
                    continue;
                }
                out.emplace_back(std::shared_ptr<const DeferredRowTexts>(owner, &r),
                                 RowData::deferred(std::shared_ptr<const DeferredValue>(owner, r.derived)));
            }
            break;
        }
        case ViewId::Graph:
        case ViewId::Topics: entity_rows(app, EntityKind::Topic, out); break;
        case ViewId::Nodes: entity_rows(app, EntityKind::Node, out); break;
        case ViewId::TF: out = m.tf_tree; break;
        case ViewId::Changes: change_rows(m, json_at(session, {"comparison", "changes"}), out); break;
        case ViewId::Results: result_rows(m, json_at(session, "runs"), out); break;
        case ViewId::Project: project_rows(m, out); break;
        case ViewId::Playback:
        case ViewId::Capture: break;
    }
    return out;
}

}  // namespace

ViewRowList& cached_view_rows(const TerminalApp& app, ViewId view) {
    // Graph lists the topics as Topics does: one list serves both.
    if (view == ViewId::Graph) view = ViewId::Topics;
    std::optional<ViewRowList>& slot = session_facts(app.model).views[view_index(view)];
    if (!slot) {
        std::vector<NavRow> rows = build_view_rows(app, view);
        slot.emplace();  // after the build: the Health rows fill the same facts first
        slot->rows = std::move(rows);
    }
    return *slot;
}

}  // namespace qv
