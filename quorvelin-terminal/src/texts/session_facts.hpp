#pragma once
// What the views derive from the session alone, computed on first use and kept until the
// document or the viewed side changes (a reload or the key b builds a new model). Keys and
// frames then cost the rows they show, not the size of the session.
#include <array>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/app_state.hpp"
#include "model/session_model.hpp"
#include "texts/problems.hpp"

namespace qv {

// The worst severity among the findings that name a severity text, by their "target" as
// written.
using WorstByTarget = std::unordered_map<std::string, SeverityRank>;

// The unfiltered rows of one view, with the lower-case texts that the filter compares.
struct ViewRowList {
    std::vector<NavRow> rows;
    // Filled on the first non-empty filter: the match form (match_form) of each row's id and
    // label, views of the row's own text where that form is the text itself, else of `lowered`.
    std::optional<std::vector<std::string_view>> lower_ids;
    std::optional<std::vector<std::string_view>> lower_labels;
    std::deque<std::string> lowered;  // a deque: its texts stay where they are as it grows
};

// Rows share the problem list (and through it the document), never the facts that hold
// the rows: a row owning its own holder would keep every replaced session alive.
struct SessionFacts {
    std::shared_ptr<const ProblemList> problems;
    std::array<std::optional<ViewRowList>, kViewCount> views;
    std::optional<WorstByTarget> worst_by_target;
    std::optional<std::vector<std::string>> multi_parent_frames;  // of the viewed side, in order
    // Health's overview, which reads every measured rate and launch process.
    std::optional<std::string> overview_text;
    // The rail's counts: topics, and nodes other than the capture's own observer node.
    std::optional<std::size_t> topic_count;
    std::optional<std::size_t> node_count;
};

// Inspector texts made from the document alone, whichever side is viewed (a launch of 10,000
// processes writes megabytes of them): the Capture view's and the raw session's. Kept with the
// document, so that b makes neither again.
struct DocumentTexts {
    std::optional<std::string> capture_text;
    std::optional<std::string> raw_session_text;
};

// The facts of this model (created empty on first use).
SessionFacts& session_facts(const SessionModel& model);
// The document's texts (created empty on first use).
DocumentTexts& document_texts(const SessionModel& model);

// The problem list of the model, built on first use.
const ProblemList& cached_problems(const SessionModel& model);
// The same list as a handle that rows may keep.
const std::shared_ptr<const ProblemList>& shared_problems(const SessionModel& model);
// The rows of one view before any filter, built on first use.
ViewRowList& cached_view_rows(const TerminalApp& app, ViewId view);
// The lower-case texts of a cached row list, made on first use.
void ensure_lower_texts(ViewRowList& list);
// Makes beforehand, for a model that nothing shows yet, what the first keys on it would
// otherwise make: the problem list, the rows of the views with long lists and the texts
// their filter compares, the topics' worst severities, the overview and the Capture text. The loader runs it on
// its own thread, so that no key after a load pays for it.
void prepare_session_facts(const TerminalApp& app);
// Gathered from the problem list, which holds each finding's target and rank: worst first,
// earliest first on a tie.
WorstByTarget collect_worst_by_target(const SessionModel& model);
// The viewed side's multi-parent frame names.
const std::vector<std::string>& cached_multi_parent_frames(const SessionModel& model);

// The model's problem list, built once per document and side and kept with the model
// (valid while the app's model is).
const std::vector<const Problem*>& problem_refs(const TerminalApp& app);
ProblemCounts count_problems_by_severity(const TerminalApp& app);

}  // namespace qv
