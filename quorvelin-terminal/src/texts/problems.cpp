/*
 * Derives problems from a launch's JSON, joins them with the backend's findings and orders them
 * all by severity. compute_problem_list fills the derived problems first, in the order parent
 * state, failed processes, log lines and declared checks, then takes one reference per problem and
 * sorts the references. The pids of failed processes pass to the log step, which drops lines that
 * name one of them, so a failure already listed isn't repeated. Ids, titles and objects of process
 * and child problems are made on first read, partly from pointers into the document, which
 * therefore has to outlive the list.
 */
#include "texts/problems.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/value_text.hpp"
#include "texts/text_util.hpp"

namespace qv {

// The loop takes unsigned chars so that a byte of 0x80 or more isn't sign-extended before the XOR.
// Empty input leaves the start value, which comes out as "cbf29ce484222325".
std::string fnv1a64_hex(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[h & 0xF];
        h >>= 4;
    }
    return out;
}

// The initializer list moves the evidence text into text_, so the body has to hash text_ and not
// the parameter. The hash ends the id, as in "launch:state:" and 16 digits, and a changed text
// thus gives a new id. The detector label is kept as a view and must outlive the problem.
DerivedProblem::DerivedProblem(std::string_view id_part, SeverityRank severity, std::string title,
                               std::string_view detector_label, std::string evidence_text)
    : severity_(severity), evidence_(detector_label), text_(std::move(evidence_text)), title_(std::move(title)) {
    id_ = row_id(RowKind::Problem, "launch:");
    id_ += id_part;
    id_ += ':';
    id_ += fnv1a64_hex(text_);
}

DerivedProblem::DerivedProblem(const json& process, const json& last_failure, std::string_view evidence,
                               std::string_view previous)
    : kind_(Kind::Process),
      severity_(SeverityRank::Error),
      evidence_(evidence),
      previous_(previous),
      process_(&process),
      last_failure_(&last_failure) {}

DerivedProblem DerivedProblem::child_failure(std::string text) {
    DerivedProblem p;
    p.kind_ = Kind::Child;
    p.severity_ = SeverityRank::Error;
    p.evidence_ = "log pattern";
    p.text_ = std::move(text);
    return p;
}

DerivedProblem DerivedProblem::document_child_failure(const std::string& document_text) {
    DerivedProblem p = child_failure({});
    p.document_text_ = &document_text;
    return p;
}

std::string_view DerivedProblem::text() const { return document_text_ ? std::string_view(*document_text_) : text_; }

namespace {

constexpr std::string_view kChildTitle = "Launch child failure: ";

std::string process_problem_text(const std::string& name, const json& process, const json& last) {
    return name + ": " + value_text(json_member(process, "failure_count")) + " failed attempts; last exit code " +
           value_text(json_member(last, "exit_code")) + " (attempt " + value_text(json_member(last, "attempt")) +
           ", pid " + value_text(json_member(last, "pid")) + "). Current state: " +
           value_text(json_member(process, "state")) + ".";
}

bool is_string_value(const json* v, std::string_view word) {
    const std::string* s = json_string(v);
    return s && *s == word;
}

}  // namespace

// The optional marks whether the name was made, so a name that sanitizes to nothing is still made
// only once.
const std::string& DerivedProblem::name() const {
    if (!name_) {
        const std::string* raw = json_string_member(*process_, "name");
        name_ = sanitize_display_text(raw ? std::string_view(*raw) : "process");
    }
    return *name_;
}

// An empty id_ means not made yet. A process's id rests on its display name alone, so it stays the
// same when the process fails again; a child failure's rests on the hash of its text, be it a copy
// or the document's own.
const std::string& DerivedProblem::id() const {
    if (kind_ != Kind::Made && id_.empty()) {
        if (kind_ == Kind::Process) {
            id_ = row_id(RowKind::Problem, "launch:process:");
            id_ += name();
        } else {  // a child failure: a made problem has its id from the start
            id_ = row_id(RowKind::Problem, "launch:child:");
            id_ += fnv1a64_hex(text());
        }
    }
    return id_;
}

const std::string& DerivedProblem::title() const {
    if (kind_ != Kind::Made && title_.empty()) {
        if (kind_ == Kind::Process) {
            const json* state = json_member(*process_, "state");
            // Only two states add an ending, and the previous-run note follows it: "Process talker
            // exited with code 1, respawned and running (previous run)".
            std::string_view suffix;
            if (is_string_value(state, "finished")) {
                suffix = ", later finished cleanly";
            } else if (is_string_value(state, "running")) {
                suffix = ", respawned and running";
            }
            const std::string exit_code = value_text(json_member(*last_failure_, "exit_code"));
            title_ = "Process ";
            title_ += name();
            title_ += " exited with code ";
            title_ += exit_code;
            title_ += suffix;
            title_ += previous_;
        } else {
            title_ = kChildTitle;
            title_ += fit_to_width(text(), 80);
        }
    }
    return title_;
}

// The "detector" written here makes problem_source report Launch, which sends problem_detail_text
// down its launch branch. The evidence sentence of a process is put together only now, as its row
// doesn't need it.
json DerivedProblem::make() const {
    json p = json::object();
    p["id"] = id();
    p["detector"] = std::string(kLaunchDetector);
    p["severity"] = std::string(severity_word(severity_));
    p["title"] = title();
    p["evidence"] = std::string(evidence_);
    p["text"] = kind_ == Kind::Process ? process_problem_text(name(), *process_, *last_failure_) : std::string(text());
    p["verify"] = std::string(kLaunchVerifyText);
    return p;
}

ProblemSource problem_source(const Problem& problem) {
    const std::string* detector = json_string_member(problem, "detector");
    return detector && *detector == kLaunchDetector ? ProblemSource::Launch : ProblemSource::Backend;
}

const std::string& ProblemRef::make_row_id(std::string& storage) const {
    if (derived) return derived->id();
    if (id_string) return *id_string;
    return storage = id_text(id);
}

const std::string& ProblemRef::make_row_label(std::string& storage) const {
    const std::string* text = derived ? &derived->title() : title;
    if (!text) return storage = "problem";
    if (displays_as_is(*text)) return *text;
    return storage = sanitize_display_text(*text);
}

namespace {

// Whether a text names one of the pids as "[pid {},": each "[pid " in the text is looked up
// by the number text up to its comma, so the work grows with the texts, not texts × pids.
class PidMentions {
public:
    explicit PidMentions(std::vector<std::int64_t> pids) : pids_(std::move(pids)) {
        if (!std::is_sorted(pids_.begin(), pids_.end())) std::sort(pids_.begin(), pids_.end());
    }

    bool in(std::string_view text) const {
        if (pids_.empty()) return false;
        constexpr std::string_view kOpen = "[pid ";
        constexpr std::size_t kLongest = 20;  // "-9223372036854775808"
        for (std::size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at + 1)) {
            // Takes one character more than the longest number, so that its comma can still be
            // found. In "[pid 4711, x" the part up to the comma is "4711"; with no comma in reach
            // the search goes on to the next opening.
            const std::string_view rest = text.substr(at + kOpen.size(), kLongest + 1);
            const std::size_t comma = rest.find(',');
            if (comma == std::string_view::npos) continue;
            const std::optional<std::int64_t> pid = pid_of(rest.substr(0, comma));
            if (pid && std::binary_search(pids_.begin(), pids_.end(), *pid)) return true;
        }
        return false;
    }

private:
    // The number whose decimal text (as int_text writes it) is `form`, if any.
    static std::optional<std::int64_t> pid_of(std::string_view form) {
        const bool negative = form.starts_with('-');
        const std::string_view digits = form.substr(negative ? 1 : 0);
        // Only one spelling per number is accepted, so "007", "-0" and a lone "-" are refused.
        // Comparing numbers then gives the same answer as comparing their texts.
        if (digits.empty() || (digits.size() > 1 && digits[0] == '0') || (negative && digits == "0")) return std::nullopt;
        std::uint64_t magnitude = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            const auto d = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, as 20 digits can pass the unsigned 64-bit range: magnitude
            // * 10 + d fits exactly when magnitude is at most (max - d) / 10.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
            magnitude = magnitude * 10 + d;
        }
        constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (!negative) return magnitude <= kMax ? std::optional<std::int64_t>(static_cast<std::int64_t>(magnitude)) : std::nullopt;
        // The negative range reaches one further than the positive. For "-9223372036854775808" the
        // magnitude is kMax + 1, which has no positive std::int64_t to negate, so the minimum is
        // returned directly.
        if (magnitude > kMax + 1) return std::nullopt;
        return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }

    std::vector<std::int64_t> pids_;  // sorted
};

// A child-failure line as the display shows it: the document's own text where that is safe
// as it is, else its sanitized copy.
struct ChildText {
    const std::string* document = nullptr;
    std::string copy;
    std::string_view text() const { return document ? std::string_view(*document) : std::string_view(copy); }
};

// Keeps the document's order. An entry whose text is absent or no string still gives a ChildText,
// made from an empty view; one that names a failed process's pid is left out, as that process has
// its own problem.
std::vector<ChildText> child_failure_texts(const json& child_failures, const PidMentions& mentions) {
    std::vector<ChildText> out;
    if (!child_failures.is_array()) return out;
    for (const auto& c : child_failures) {
        const std::string* t = json_string_member(c, "text");
        ChildText text;
        if (t && displays_as_is(*t)) {
            text.document = t;
        } else {
            text.copy = sanitize_display_text(t ? std::string_view(*t) : std::string_view());
        }
        if (!mentions.in(text.text())) out.push_back(std::move(text));
    }
    return out;
}

}  // namespace

SeverityRank severity_rank_of(const json* severity) {
    const std::string* word = json_string(severity);
    return word ? severity_rank_of(*word) : SeverityRank::Other;
}

namespace {

// Stable by rank in one pass per rank: each problem's rank is read once. A list in order
// already (a launch's problems are errors but for one) stays where it is.
template <class T, class Rank>
void stable_by_rank(std::vector<T>& list, Rank rank_of_element) {
    std::vector<unsigned char> ranks(list.size());
    // A counting sort: start[r + 1] first counts rank r, and the running sum then turns start[r]
    // into the first slot of rank r. Ranks 1, 0, 1, 0 give two of each, so rank 0 starts at slot 0
    // and rank 1 at slot 2, and the elements go to slots 2, 0, 3, 1.
    std::array<std::size_t, term::enum_count<SeverityRank>() + 1> start{};
    bool in_order = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        ranks[i] = static_cast<unsigned char>(rank_of_element(list[i]));
        ++start[ranks[i] + 1u];
        in_order = in_order && (i == 0 || ranks[i - 1] <= ranks[i]);
    }
    if (in_order) return;
    for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    std::vector<T> sorted(list.size());
    // Each placement advances its rank's slot, which is what keeps equal ranks in their old order.
    for (std::size_t i = 0; i < list.size(); ++i) sorted[start[ranks[i]]++] = std::move(list[i]);
    list = std::move(sorted);
}

}  // namespace

namespace {

// Adds at most one problem, and none for a state other than failed or exited. Failed is an error
// even without a return code, while an exit becomes one only through a code that is present and
// not 0.
void add_parent_state_problem(std::vector<DerivedProblem>& list, const json& launch) {
    const json* rc_value = json_member(launch, "returncode");
    const std::optional<std::int64_t> rc = json_signed(rc_value);
    const json* st = json_member(launch, "state");
    if (is_string_value(st, "failed")) {
        std::string title = "Launch failed";
        if (rc) title += " with exit code " + int_text(*rc);
        list.push_back(DerivedProblem("state", SeverityRank::Error, std::move(title), "process state",
                                      "Parent launch state: failed; return code: " + value_text(rc_value)));
    } else if (is_string_value(st, "exited") && rc && *rc != 0) {
        list.push_back(DerivedProblem("state", SeverityRank::Error, "Launch exited with code " + int_text(*rc), "process state",
                                      "Parent launch exited with return code " + int_text(*rc)));
    } else if (is_string_value(st, "exited")) {
        list.push_back(DerivedProblem("state", SeverityRank::Info, "Launch exited with code 0", "process state",
                                      "The parent launch process exited normally; nodes it started are no longer owned."));
    }
}

// Adds one problem per process with failures; returns the pids of all those failures.
std::vector<std::int64_t> add_process_problems(std::vector<DerivedProblem>& list, const json& launch) {
    std::vector<std::int64_t> pids;
    const json& procs = json_at(launch, "processes");
    const bool retained = json_bool(json_member(procs, "retained")) == true;
    const std::string_view prev = retained ? " (previous run)" : "";
    const std::string_view label =
        retained ? "process state from the previous run; not verified now" : "process state (launch log lines)";
    const json& list_value = json_at(procs, "processes");
    if (!list_value.is_array()) return pids;
    for (const auto& p : list_value) {
        const json& failures = json_at(p, "failures");
        // The check also guards failures.back() below, which needs at least one element.
        if (!failures.is_array() || failures.empty()) continue;
        // Takes the pids of earlier attempts too, so that their log lines are matched as well,
        // though only the last failure goes into the problem.
        for (const auto& f : failures) {
            if (auto pid = json_signed(json_member(f, "pid"))) pids.push_back(*pid);
        }
        list.emplace_back(p, failures.back(), label, prev);
    }
    return pids;
}

void add_log_problems(std::vector<DerivedProblem>& list, const json& launch, std::vector<std::int64_t> pids) {
    const json& summary = json_at(launch, "log_summary");
    const PidMentions mentions(std::move(pids));
    // The child lines are gathered first because the first error is compared with them, though its
    // problem goes into the list before theirs.
    std::vector<ChildText> children = child_failure_texts(json_at(summary, "child_failures"), mentions);
    if (const std::string* first = json_string(json_path(summary, {"first_error", "text"}))) {
        std::string s = sanitize_display_text(*first);
        // Both sides are compared in their displayed form. A first error found among the child
        // lines is left to them.
        const bool duplicate =
            std::any_of(children.begin(), children.end(), [&](const ChildText& c) { return c.text() == s; });
        if (!duplicate && !mentions.in(s)) {
            // The title has to be made before s is moved into the evidence text. It cuts the line
            // to a width of 80; the evidence keeps it whole.
            std::string title = "First error in launch log: " + fit_to_width(s, 80);
            list.push_back(DerivedProblem("first-error", SeverityRank::Error, std::move(title), "log pattern", std::move(s)));
        }
    }
    for (ChildText& t : children) {  // each copy moves into its problem
        list.push_back(t.document ? DerivedProblem::document_child_failure(*t.document)
                                  : DerivedProblem::child_failure(std::move(t.copy)));
    }
}

void add_declared_check_problems(std::vector<DerivedProblem>& list, const json& launch) {
    const json& observations = json_at(launch, {"readiness_checks", "observations"});
    if (!observations.is_array()) return;
    for (const auto& o : observations) {
        const json* status = json_member(o, "status");
        // Only these three statuses count as failed; any other, or one that is no string, adds
        // nothing.
        if (!is_string_value(status, "error") && !is_string_value(status, "timed_out") &&
            !is_string_value(status, "failed")) {
            continue;
        }
        const std::string* raw = json_string_member(o, "topic");
        if (!raw) raw = json_string_member(o, "node");
        const std::string name = sanitize_display_text(raw ? std::string_view(*raw) : "declared check");
        list.push_back(DerivedProblem("check", SeverityRank::Error, "Declared check " + value_text(status) + ": " + name,
                               "declared check",
                               name + " · attempts: " + value_text(json_member(o, "attempts")) +
                                   " · last error: " + value_text(json_member(o, "last_error"))));
    }
}

}  // namespace

ProblemList compute_problem_list(const SessionModel& model) {
    if (model.baseline()) {
        ProblemList out;
        out.anchor = model.anchor;
        return out;
    }
    const TerminalSession& s = model.session;
    return compute_problem_list(json_at(s, {"runtime", "launch"}), json_at(s, {"problems", "findings"}), model.anchor);
}

ProblemList compute_problem_list(const json& launch, const json& findings, std::shared_ptr<DocumentAnchor> anchor) {
    ProblemList out;
    out.anchor = std::move(anchor);
    if (launch.is_object()) {
        // One problem at most per process and per child failure, and three more at most.
        auto count = [&](std::initializer_list<std::string_view> path) {
            const json& v = json_at(launch, path);
            return v.is_array() ? v.size() : 0;
        };
        // The 2 stands for the parent state and the first error; each process, child failure and
        // observation adds at most one. With 3 processes, 4 child failures and 2 observations that
        // is 11.
        out.derived.reserve(2 + count({"processes", "processes"}) + count({"log_summary", "child_failures"}) +
                            count({"readiness_checks", "observations"}));
        add_parent_state_problem(out.derived, launch);
        // The argument is evaluated before the call, so the process problems are in the list
        // before any log problem is added.
        add_log_problems(out.derived, launch, add_process_problems(out.derived, launch));
        add_declared_check_problems(out.derived, launch);
    }
    // The findings stay where they are in the document; the list refers to them.
    out.order.reserve(out.derived.size() + (findings.is_array() ? findings.size() : 0));
    // Takes addresses of elements, so derived must be complete here and must not grow later.
    // Moving the list keeps them valid, since a vector's storage moves along, but a copy's order
    // would still point into the original.
    for (const DerivedProblem& p : out.derived) {
        ProblemRef r;
        r.derived = &p;
        r.rank = p.severity();
        out.order.push_back(r);
    }
    if (findings.is_array()) {
        for (const auto& f : findings) {
            ProblemRef r;
            r.finding = &f;
            const json* severity = json_member(f, "severity");
            r.severity_is_text = json_string(severity) != nullptr;
            r.rank = severity_rank_of(severity);
            r.id = json_member(f, "id");
            r.id_string = json_string(r.id);
            r.title = json_string_member(f, "title");
            r.target = json_string_member(f, "target");
            out.order.push_back(r);
        }
    }
    // Within one rank the derived problems stay ahead of the findings, and each group keeps its
    // own order.
    stable_by_rank(out.order, [](const ProblemRef& r) { return r.rank; });
    // Info and Other aren't counted, so the three counts can add up to less than the list.
    for (const ProblemRef& r : out.order) {
        switch (r.rank) {
            case SeverityRank::Error: ++out.counts.error; break;
            case SeverityRank::Warning: ++out.counts.warning; break;
            case SeverityRank::Unknown: ++out.counts.unknown; break;
            case SeverityRank::Info:
            case SeverityRank::Other: break;
        }
    }
    return out;
}

// The pointers are kept after the first call, so a later change to order would not show here.
const std::vector<const Problem*>& ProblemList::objects() const {
    if (!objects_) {
        std::vector<const Problem*> list;
        list.reserve(order.size());
        for (const ProblemRef& r : order) list.push_back(&r.object());
        objects_ = std::move(list);
    }
    return *objects_;
}

}  // namespace qv
