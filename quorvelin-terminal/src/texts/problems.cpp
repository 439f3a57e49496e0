#include "texts/problems.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "model/value_text.hpp"
#include "texts/text_util.hpp"

namespace qv {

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

namespace {

DerivedProblem launch_problem(std::string_view id_part, std::string_view severity, std::string title,
                              std::string_view detector_label, std::string evidence_text) {
    DerivedProblem p;
    p.id = row_id(RowKind::Problem, "launch:");
    p.id += id_part;
    p.id += ':';
    p.id += fnv1a64_hex(evidence_text);
    p.severity = severity;
    p.title = std::move(title);
    p.evidence = detector_label;
    p.text = std::move(evidence_text);
    return p;
}

std::string process_problem_text(const std::string& name, const json& process) {
    const json& last = json_at(process, "failures").back();
    return name + ": " + value_text(json_member(process, "failure_count")) + " failed attempts; last exit code " +
           value_text(json_member(last, "exit_code")) + " (attempt " + value_text(json_member(last, "attempt")) +
           ", pid " + value_text(json_member(last, "pid")) + "). Current state: " +
           value_text(json_member(process, "state")) + ".";
}

}  // namespace

json DerivedProblem::make() const {
    json p = json::object();
    p["id"] = id;
    p["detector"] = "launch";
    p["severity"] = std::string(severity);
    p["title"] = title;
    p["evidence"] = std::string(evidence);
    p["text"] = process ? process_problem_text(text, *process) : text;
    p["verify"] = std::string(kLaunchVerifyText);
    return p;
}

namespace {

// Whether a text names one of the pids as "[pid {},": each "[pid " in the text is looked up
// by the number text up to its comma, so the work grows with the texts, not texts × pids.
class PidMentions {
public:
    explicit PidMentions(const std::vector<std::int64_t>& pids) {
        forms_.reserve(pids.size());
        for (const std::int64_t pid : pids) forms_.insert(int_text(pid));
    }

    bool in(std::string_view text) const {
        if (forms_.empty()) return false;
        constexpr std::string_view kOpen = "[pid ";
        constexpr std::size_t kLongest = 20;  // "-9223372036854775808"
        for (std::size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at + 1)) {
            const std::string_view rest = text.substr(at + kOpen.size(), kLongest + 1);
            const std::size_t comma = rest.find(',');
            if (comma != std::string_view::npos && forms_.find(rest.substr(0, comma)) != forms_.end()) return true;
        }
        return false;
    }

private:
    std::unordered_set<std::string, TextHash, std::equal_to<>> forms_;
};

std::vector<std::string> child_failure_texts(const json& child_failures, const PidMentions& mentions) {
    std::vector<std::string> out;
    if (!child_failures.is_array()) return out;
    for (const auto& c : child_failures) {
        const std::string* t = json_string_member(c, "text");
        std::string text = sanitize_display_text(t ? std::string_view(*t) : std::string_view());
        if (!mentions.in(text)) out.push_back(std::move(text));
    }
    return out;
}

}  // namespace

unsigned severity_word_rank(std::string_view s) {
    if (s == "error") return 0;
    if (s == "warning") return 1;
    if (s == "unknown") return 2;
    if (s == "info") return 3;
    return 4;
}

unsigned severity_rank(const Problem& problem) {
    const std::string* s = json_string_member(problem, "severity");
    return s ? severity_word_rank(*s) : 4;
}

namespace {

// Stable by rank in one pass per rank: each problem's rank is read once.
template <class T, class Rank>
void stable_by_rank(std::vector<T>& list, Rank rank_of_element) {
    std::vector<unsigned char> ranks(list.size());
    std::array<std::size_t, 6> start{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        ranks[i] = static_cast<unsigned char>(rank_of_element(list[i]));
        ++start[ranks[i] + 1u];
    }
    for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    std::vector<T> sorted(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) sorted[start[ranks[i]]++] = std::move(list[i]);
    list = std::move(sorted);
}

}  // namespace

namespace {

bool is_string_value(const json* v, std::string_view word) {
    const std::string* s = json_string(v);
    return s && *s == word;
}

void add_parent_state_problem(std::vector<DerivedProblem>& list, const json& launch) {
    const json* rc_value = json_member(launch, "returncode");
    const std::optional<std::int64_t> rc = json_signed(rc_value);
    const json* st = json_member(launch, "state");
    if (is_string_value(st, "failed")) {
        std::string title = "Launch failed";
        if (rc) title += " with exit code " + int_text(*rc);
        list.push_back(launch_problem("state", "error", std::move(title), "process state",
                                      "Parent launch state: failed; return code: " + value_text(rc_value)));
    } else if (is_string_value(st, "exited") && rc && *rc != 0) {
        list.push_back(launch_problem("state", "error", "Launch exited with code " + int_text(*rc), "process state",
                                      "Parent launch exited with return code " + int_text(*rc)));
    } else if (is_string_value(st, "exited")) {
        list.push_back(launch_problem("state", "info", "Launch exited with code 0", "process state",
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
        const std::string* raw_name = json_string_member(p, "name");
        std::string name = sanitize_display_text(raw_name ? std::string_view(*raw_name) : "process");
        const json& failures = json_at(p, "failures");
        if (!failures.is_array() || failures.empty()) continue;
        for (const auto& f : failures) {
            if (auto pid = json_signed(json_member(f, "pid"))) pids.push_back(*pid);
        }
        const json& last = failures.back();
        const json* state = json_member(p, "state");
        std::string_view suffix;
        if (is_string_value(state, "finished")) {
            suffix = ", later finished cleanly";
        } else if (is_string_value(state, "running")) {
            suffix = ", respawned and running";
        }
        const std::string exit_code = value_text(json_member(last, "exit_code"));
        constexpr std::string_view kTitle = "Process ", kExited = " exited with code ";
        DerivedProblem& problem = list.emplace_back();
        problem.id = row_id(RowKind::Problem, "launch:process:");
        problem.id += name;
        problem.severity = "error";
        problem.title.reserve(kTitle.size() + name.size() + kExited.size() + exit_code.size() + suffix.size() + prev.size());
        problem.title += kTitle;
        problem.title += name;
        problem.title += kExited;
        problem.title += exit_code;
        problem.title += suffix;
        problem.title += prev;
        problem.evidence = label;
        problem.text = std::move(name);
        problem.process = &p;
    }
    return pids;
}

void add_log_problems(std::vector<DerivedProblem>& list, const json& launch, const std::vector<std::int64_t>& pids) {
    const json& summary = json_at(launch, "log_summary");
    const PidMentions mentions(pids);
    std::vector<std::string> children = child_failure_texts(json_at(summary, "child_failures"), mentions);
    if (const std::string* first = json_string(json_path(summary, {"first_error", "text"}))) {
        std::string s = sanitize_display_text(*first);
        const bool duplicate = std::find(children.begin(), children.end(), s) != children.end();
        if (!duplicate && !mentions.in(s)) {
            std::string title = "First error in launch log: " + fit_to_width(s, 80);
            list.push_back(launch_problem("first-error", "error", std::move(title), "log pattern", std::move(s)));
        }
    }
    for (std::string& t : children) {  // each text moves into its problem
        std::string title = "Launch child failure: ";
        title += fit_to_width(t, 80);
        list.push_back(launch_problem("child", "error", std::move(title), "log pattern", std::move(t)));
    }
}

void add_declared_check_problems(std::vector<DerivedProblem>& list, const json& launch) {
    const json& observations = json_at(launch, {"readiness_checks", "observations"});
    if (!observations.is_array()) return;
    for (const auto& o : observations) {
        const json* status = json_member(o, "status");
        if (!is_string_value(status, "error") && !is_string_value(status, "timed_out") &&
            !is_string_value(status, "failed")) {
            continue;
        }
        const std::string* raw = json_string_member(o, "topic");
        if (!raw) raw = json_string_member(o, "node");
        const std::string name = sanitize_display_text(raw ? std::string_view(*raw) : "declared check");
        list.push_back(launch_problem("check", "error", "Declared check " + value_text(status) + ": " + name,
                               "declared check",
                               name + " · attempts: " + value_text(json_member(o, "attempts")) +
                                   " · last error: " + value_text(json_member(o, "last_error"))));
    }
}

}  // namespace

ProblemList compute_problem_list(const SessionModel& model) {
    ProblemList out;
    out.anchor = model.anchor;
    if (model.baseline()) return out;
    const TerminalSession& s = model.session;
    const json& launch = json_at(s, {"runtime", "launch"});
    if (launch.is_object()) {
        // One problem at most per process and per child failure, and three more at most.
        auto count = [&](std::initializer_list<std::string_view> path) {
            const json& v = json_at(launch, path);
            return v.is_array() ? v.size() : 0;
        };
        out.derived.reserve(2 + count({"processes", "processes"}) + count({"log_summary", "child_failures"}) +
                            count({"readiness_checks", "observations"}));
        add_parent_state_problem(out.derived, launch);
        const std::vector<std::int64_t> pids = add_process_problems(out.derived, launch);
        add_log_problems(out.derived, launch, pids);
        add_declared_check_problems(out.derived, launch);
    }
    // The findings stay where they are in the document; the list refers to them.
    const json& findings = json_at(s, {"problems", "findings"});
    out.order.reserve(out.derived.size() + (findings.is_array() ? findings.size() : 0));
    for (const DerivedProblem& p : out.derived) {
        ProblemRef r;
        r.derived = &p;
        r.rank = severity_word_rank(p.severity);
        out.order.push_back(r);
    }
    if (findings.is_array()) {
        for (const auto& f : findings) {
            ProblemRef r;
            r.finding = &f;
            r.severity = json_string_member(f, "severity");
            r.rank = r.severity ? severity_word_rank(*r.severity) : 4;
            r.id = json_member(f, "id");
            r.title = json_string_member(f, "title");
            r.target = json_string_member(f, "target");
            out.order.push_back(r);
        }
    }
    stable_by_rank(out.order, [](const ProblemRef& r) { return r.rank; });
    for (const ProblemRef& r : out.order) {
        const unsigned rank = r.rank;
        if (rank == 0) {
            ++out.counts.error;
        } else if (rank == 1) {
            ++out.counts.warning;
        } else if (rank == 2) {
            ++out.counts.unknown;
        }
    }
    return out;
}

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
