#pragma once
// The Health view's problem list: the backend's findings plus the problems derived from
// the owned launch, worst first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/app_state.hpp"
#include "model/json_util.hpp"
#include "term/enum_rows.hpp"

namespace qv {

// One element of the problem list, normally an object ("id", "severity", "title", ...).
using Problem = json;

struct ProblemCounts {
    std::size_t error = 0;
    std::size_t warning = 0;
    std::size_t unknown = 0;
};

inline constexpr std::string_view kLaunchVerifyText = "L opens the retained launch log";

// Who reported a problem, read from its "detector": the launch (the problems derived here, or
// a finding that names it), or a detector of the backend, whose word is shown as it came.
enum class ProblemSource : std::uint8_t { Launch, Backend };
inline constexpr std::string_view kLaunchDetector = "launch";
ProblemSource problem_source(const Problem& problem);

// 64-bit FNV-1a of the bytes, as 16 lower-case hexadecimal digits.
std::string fnv1a64_hex(std::string_view bytes);

// A problem's "severity", read once where the problem enters, worst first: the problem list
// is sorted in this order. Any other word, or none, or a value that is no string, is Other.
enum class SeverityRank : std::uint8_t { Error, Warning, Unknown, Info, Other };
struct SeverityRankRow {
    SeverityRank value;
    std::string_view name;  // as the session writes it; Other has none
};
inline constexpr std::array severity_rank_rows{
    SeverityRankRow{SeverityRank::Error, "error"},     SeverityRankRow{SeverityRank::Warning, "warning"},
    SeverityRankRow{SeverityRank::Unknown, "unknown"}, SeverityRankRow{SeverityRank::Info, "info"},
    SeverityRankRow{SeverityRank::Other, ""},
};
static_assert(term::rows_in_enum_order<SeverityRank>(severity_rank_rows), "one row per severity, worst first");
constexpr std::string_view severity_word(SeverityRank rank) { return term::row_of(severity_rank_rows, rank).name; }
constexpr SeverityRank severity_rank_of(std::string_view word) {
    return term::value_named<SeverityRank>(severity_rank_rows, word).value_or(SeverityRank::Other);
}
// The rank of a "severity" member: Other when it is absent or no string.
SeverityRank severity_rank_of(const json* severity);

// A problem derived from the launch. Its row needs only the id and the title, and those of
// a failed process or a child failure are made when first read, as the object is (a session
// of 10,000 failed processes shows, filters or opens few of them).
class DerivedProblem final : public DeferredValue {
public:
    // A problem whose texts are made now.
    DerivedProblem(std::string_view id_part, SeverityRank severity, std::string title,
                   std::string_view detector_label, std::string evidence_text);
    // The problem of a process with failures (the last of them given); `evidence` is the
    // detector label, `previous` the title's ending when the processes are from the previous run.
    DerivedProblem(const json& process, const json& last_failure, std::string_view evidence, std::string_view previous);
    // The problem of a child-failure line as the display shows it: a copy, or the
    // document's own text (which must outlive the problem).
    static DerivedProblem child_failure(std::string text);
    static DerivedProblem document_child_failure(const std::string& document_text);

    const std::string& id() const;
    const std::string& title() const;
    SeverityRank severity() const { return severity_; }

private:
    enum class Kind : std::uint8_t { Made, Process, Child };
    DerivedProblem() = default;
    json make() const override;
    // The process's display name.
    const std::string& name() const;
    // The evidence text of a made problem or a child failure.
    std::string_view text() const;

    Kind kind_ = Kind::Made;
    SeverityRank severity_ = SeverityRank::Error;
    std::string_view evidence_;    // a literal: the detector label
    std::string_view previous_;    // a process's title ending: a literal, or empty
    std::string text_;                              // the evidence text, unless one of these is set:
    const std::string* document_text_ = nullptr;    // a child failure's text in the document
    const json* process_ = nullptr;                 // the failed process (in the document)
    const json* last_failure_ = nullptr;            // and its last failure
    // Made on first read (never empty once made) but for a made problem's.
    mutable std::string id_;
    mutable std::string title_;
    mutable std::optional<std::string> name_;
};

// One entry of the ordered list: a derived problem or a finding of the document. The
// members of a finding that its row and its target's marker show are looked up once, in
// the pass that ranks it (a session of 40,000 findings pays for each pass over them); the
// row's texts are made when first read.
struct ProblemRef final : DeferredRowTexts {
    const DerivedProblem* derived = nullptr;
    const Problem* finding = nullptr;
    SeverityRank rank = SeverityRank::Other;
    bool severity_is_text = false;          // a finding's "severity" is a string
    const json* id = nullptr;               // a finding's "id" when present
    const std::string* id_string = nullptr;  // the same when a string
    const std::string* title = nullptr;     // a finding's "title" when a string
    const std::string* target = nullptr;    // a finding's "target" when a string
    const Problem& object() const { return derived ? derived->value() : *finding; }

private:
    const std::string& make_row_id(std::string& storage) const override;
    const std::string& make_row_label(std::string& storage) const override;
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
// The same from the document's "runtime"."launch" and "problems"."findings" (the current
// capture's problems), which the anchor keeps alive.
ProblemList compute_problem_list(const json& launch, const json& findings, std::shared_ptr<DocumentAnchor> anchor);

}  // namespace qv
