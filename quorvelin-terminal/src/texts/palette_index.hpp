#pragma once
// The command palette's search over the session's candidates (problems, entities, frames),
// made once per model: a query finds its best candidates without a pass over all of them,
// however many the session holds. A candidate matches at level 0 when its label's match form
// begins with the query, 1 when the part after its last "/" does, 2 when it holds the query
// anywhere; the best come by level, then label length in bytes, then candidate order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A candidate's label as shown and that label's match form (match_form).
struct PaletteLabel {
    std::string label;
    std::string form;
};

struct PaletteHit {
    unsigned level = 0;
    std::size_t candidate = 0;  // its position among the labels
};

class PaletteIndex {
public:
    PaletteIndex() = default;
    explicit PaletteIndex(std::vector<PaletteLabel> labels);

    const std::vector<PaletteLabel>& labels() const { return labels_; }
    // At most `limit` of the best candidates for a query in its match form (not empty), best
    // first. The cost grows with the query, the limit and the query's repeats inside the
    // candidates returned, not with the number of candidates.
    std::vector<PaletteHit> best(std::string_view query, std::size_t limit) const;

private:
    std::vector<PaletteLabel> labels_;
    // The match forms one after another, each ended by a NUL, then kSortDepth NULs more.
    std::string text_;
    // Each character's offset in `text_`, in the order of the text from there on (its first
    // kSortDepth bytes), so that the places where a query begins are one run of it.
    std::vector<std::uint32_t> suffixes_;
    // A tree of minima over the suffixes' ranks (the leaves from `leaves_` on): a suffix's rank is
    // its level for a query that begins there (0 at a label's start, 1 after its last "/", else
    // 2) times the number of candidates, plus its candidate's place in length order.
    std::vector<std::uint32_t> tree_;
    std::size_t leaves_ = 0;
    std::vector<std::uint32_t> by_length_;  // the candidates by label length, then position
};

}  // namespace qv
