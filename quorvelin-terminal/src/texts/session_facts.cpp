#include "texts/session_facts.hpp"

#include "model/sanitize.hpp"
#include "model/collectors.hpp"

namespace qv {

SessionFacts& session_facts(const SessionModel& model) {
    if (!model.facts) model.facts = std::make_shared<SessionFacts>();
    return *model.facts;
}

const std::shared_ptr<const ProblemList>& shared_problems(const SessionModel& model) {
    SessionFacts& facts = session_facts(model);
    if (!facts.problems) facts.problems = std::make_shared<const ProblemList>(compute_problem_list(model));
    return facts.problems;
}

const ProblemList& cached_problems(const SessionModel& model) { return *shared_problems(model); }

void ensure_lower_texts(ViewRowList& list) {
    if (list.lower_ids && list.lower_labels) return;
    // Offsets first: the texts move while `lowered` grows.
    std::vector<std::size_t> ends;
    ends.reserve(2 * list.rows.size());
    list.lowered.clear();
    for (const NavRow& r : list.rows) {
        append_unicode_lowercase(list.lowered, r.id());
        ends.push_back(list.lowered.size());
        append_unicode_lowercase(list.lowered, r.label());
        ends.push_back(list.lowered.size());
    }
    std::vector<std::string_view> ids, labels;
    ids.reserve(list.rows.size());
    labels.reserve(list.rows.size());
    const std::string_view all = list.lowered;
    std::size_t from = 0;
    for (std::size_t i = 0; i < ends.size(); i += 2) {
        ids.push_back(all.substr(from, ends[i] - from));
        labels.push_back(all.substr(ends[i], ends[i + 1] - ends[i]));
        from = ends[i + 1];
    }
    list.lower_ids = std::move(ids);
    list.lower_labels = std::move(labels);
}

const std::vector<std::string>& cached_multi_parent_frames(const SessionModel& model) {
    SessionFacts& facts = session_facts(model);
    if (!facts.multi_parent_frames)
        facts.multi_parent_frames =
            collect_multi_parent_frames(json_at(viewed_capture(model), {"tf", "multi_parent_frames"}));
    return *facts.multi_parent_frames;
}

const std::vector<const Problem*>& problem_refs(const TerminalApp& app) { return cached_problems(app.model).objects(); }

ProblemCounts count_problems_by_severity(const TerminalApp& app) { return cached_problems(app.model).counts; }

}  // namespace qv
