#pragma once
// The Health view's problem list: the backend's findings plus the problems derived from
// the owned launch, worst first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "model/json_util.hpp"

namespace qv {

// One element of the problem list, normally an object ("id", "severity", "title", ...).
using Problem = json;

struct ProblemCounts {
    std::size_t error = 0;
    std::size_t warning = 0;
    std::size_t unknown = 0;
};

inline constexpr std::string_view kLaunchVerifyText = "L opens the retained launch log";

// 64-bit FNV-1a of the bytes, as 16 lower-case hexadecimal digits.
std::string fnv1a64_hex(std::string_view bytes);

// "error" 0, "warning" 1, "unknown" 2, "info" 3, anything else 4.
unsigned severity_rank(const Problem& problem);
unsigned severity_word_rank(std::string_view severity);

// A problem derived from the launch. Its row needs only the id and the title; the object
// is made when first read (a session of 10,000 failed processes opens few of them).
class DerivedProblem final : public DeferredValue {
public:
    std::string id;
    std::string title;
    std::string_view severity;  // a literal: "error" or "info"
    std::string_view evidence;  // a literal: the detector label
    std::string text;           // the evidence text, or the process name when `process` is set
    const json* process = nullptr;  // the failed process (inside the document) the text describes

private:
    json make() const override;
};

// One entry of the ordered list: a derived problem or a finding of the document. The
// members of a finding that its row and its target's marker show are looked up once, in
// the pass that ranks it (a session of 40,000 findings pays for each pass over them).
struct ProblemRef {
    const DerivedProblem* derived = nullptr;
    const Problem* finding = nullptr;
    unsigned rank = 4;                      // severity_rank
    const std::string* severity = nullptr;  // a finding's "severity" when a string
    const json* id = nullptr;               // a finding's "id" when present
    const std::string* title = nullptr;     // a finding's "title" when a string
    const std::string* target = nullptr;    // a finding's "target" when a string
    const Problem& object() const { return derived ? derived->value() : *finding; }
};

// The problem list of a model: the problems derived from the launch, and every problem
// (those and the document's findings, which are referred to, not copied) worst first.
// Empty while the baseline capture is viewed.
struct ProblemList {
    std::vector<DerivedProblem> derived;
    std::vector<ProblemRef> order;
    ProblemCounts counts;
    // Keeps the document alive for the findings and processes the list refers to.
    std::shared_ptr<DocumentAnchor> anchor;

    // The object of each entry of `order`, the derived ones made on the first call.
    const std::vector<const Problem*>& objects() const;

private:
    mutable std::optional<std::vector<const Problem*>> objects_;
};
ProblemList compute_problem_list(const SessionModel& model);

}  // namespace qv
