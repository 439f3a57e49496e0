/*
 * Derives what the views need from a session and keeps it behind the model. Each accessor that
 * owns a slot fills it on the first call and afterwards hands out a reference to the kept value.
 * Counts, references and worst severities all go through one shared problem list, so asking for
 * any of them may build that list first.
 */
#include "texts/session_facts.hpp"

#include "model/sanitize.hpp"
#include "model/collectors.hpp"
#include "model/value_text.hpp"

namespace qv {

SessionFacts& session_facts(const SessionModel& model) {
    if (!model.facts) model.facts = std::make_shared<SessionFacts>();
    return *model.facts;
}

DocumentTexts& document_texts(const SessionModel& model) {
    if (!model.document_texts) model.document_texts = std::make_shared<DocumentTexts>();
    return *model.document_texts;
}

const std::shared_ptr<const ProblemList>& shared_problems(const SessionModel& model) {
    SessionFacts& facts = session_facts(model);
    if (!facts.problems) facts.problems = std::make_shared<const ProblemList>(compute_problem_list(model));
    return facts.problems;
}

const ProblemList& cached_problems(const SessionModel& model) { return *shared_problems(model); }

namespace {

// Text that the match form leaves as it is: printable ASCII without capitals.
bool own_match_form(std::string_view text) {
    // Beyond the limit even plain text is handed to match_form instead of being viewed directly.
    if (text.size() > kDisplayTextLimit) return false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || b < 0x20 || b >= 0x7F) return false;
    }
    return true;
}

std::string_view lower_text(ViewRowList& list, const std::string& text) {
    if (own_match_form(text)) return text;
    return list.lowered.emplace_back(match_form(text));
}

}  // namespace

void ensure_lower_texts(ViewRowList& list) {
    if (list.lower_ids && list.lower_labels) return;
    std::vector<std::string_view> ids, labels;
    ids.reserve(list.rows.size());
    labels.reserve(list.rows.size());
    // Views from an earlier pass may point into this deque, so both lists are rebuilt together
    // below, index for index with the rows.
    list.lowered.clear();
    for (const NavRow& r : list.rows) {
        ids.push_back(lower_text(list, r.id()));
        labels.push_back(lower_text(list, r.label()));
    }
    list.lower_ids = std::move(ids);
    list.lower_labels = std::move(labels);
}

// Relies on the list running worst first: try_emplace keeps the first rank seen for a target, and
// later findings on it change nothing. The result is returned, not stored here.
WorstByTarget collect_worst_by_target(const SessionModel& model) {
    WorstByTarget worst;
    for (const ProblemRef& r : cached_problems(model).order)
        if (r.target && r.severity_is_text) worst.try_emplace(*r.target, r.rank);
    return worst;
}

const std::vector<std::string>& cached_multi_parent_frames(const SessionModel& model) {
    SessionFacts& facts = session_facts(model);
    // An empty list also counts as computed, so a side without such frames is collected only once.
    if (!facts.multi_parent_frames)
        facts.multi_parent_frames =
            collect_multi_parent_frames(json_at(viewed_capture(model), {"tf", "multi_parent_frames"}));
    return *facts.multi_parent_frames;
}

const std::vector<const Problem*>& problem_refs(const TerminalApp& app) { return cached_problems(app.model).objects(); }

ProblemCounts count_problems_by_severity(const TerminalApp& app) { return cached_problems(app.model).counts; }

}  // namespace qv
