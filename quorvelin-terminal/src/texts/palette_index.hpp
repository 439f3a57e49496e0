#pragma once
// The command palette's search over the session's candidates (problems, entities, frames).
// A candidate matches at level 0 when its label's match form begins with the query, 1 when the
// part after its last "/" does, 2 when it holds the query anywhere; the best come by level,
// then label length in bytes, then candidate order.
//
// Two searches give the same answers: PaletteCandidates::scan, one pass over the match forms
// (its cost grows with their bytes, not with the query's repeats), made with the session; and
// PaletteIndex, sorted suffixes made afterwards, whose cost grows with the query and the limit
// only, and which gives up (to the scan) where an answer would take it longer than that.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PaletteHit {
    unsigned level = 0;
    std::size_t candidate = 0;  // its position among the candidates
};

// The best `limit` of the matches offered, by level, then label length in bytes, then position:
// the order the palette shows them in, kept in memory for `limit` matches whatever is offered.
class BestMatches {
public:
    explicit BestMatches(std::size_t limit) : limit_(limit) {}
    void offer(unsigned level, std::size_t label_bytes, std::size_t candidate);
    bool holds(std::size_t candidate) const;
    // Best first.
    std::vector<PaletteHit> take();

private:
    struct Key {
        unsigned level;
        std::size_t bytes;
        std::size_t candidate;
        bool operator<(const Key& o) const {
            if (level != o.level) return level < o.level;
            if (bytes != o.bytes) return bytes < o.bytes;
            return candidate < o.candidate;
        }
    };
    std::size_t limit_;
    std::vector<Key> heap_;  // the worst on top
};

// The candidates' match forms in one text, each ended by a NUL, with what the order needs.
class PaletteCandidates {
public:
    // Adds a candidate by its label as shown (its match form is made here).
    void add(std::string_view label);
    std::size_t size() const { return start_.size(); }
    std::string_view form(std::size_t candidate) const;
    // The label as it was added: an entry shows it without making it again.
    std::string_view label(std::size_t candidate) const {
        return std::string_view(labels_).substr(label_start_[candidate], label_bytes(candidate));
    }
    std::size_t label_bytes(std::size_t candidate) const {
        return (candidate + 1 < label_start_.size() ? label_start_[candidate + 1] : labels_.size()) - label_start_[candidate];
    }
    // At most `limit` of the best candidates for a query in its match form (not empty), best
    // first, by one pass over the text.
    std::vector<PaletteHit> scan(std::string_view query, std::size_t limit) const;

private:
    friend class PaletteIndex;
    std::string text_;
    std::vector<std::uint32_t> start_;        // each form's offset in `text_`
    std::vector<std::uint32_t> tail_;         // the offset in its form after the last "/", else 0
    std::string labels_;                      // the labels one after another
    std::vector<std::uint32_t> label_start_;  // each label's offset in `labels_`
};

class PaletteIndex {
public:
    // Steps one answer may take before it gives up: a fraction of a millisecond.
    static constexpr std::size_t kStepBudget = 4096;

    explicit PaletteIndex(const PaletteCandidates& candidates);
    // The most memory making the index for these candidates takes at once, and what it keeps.
    static std::size_t peak_bytes(const PaletteCandidates& candidates);

    // As PaletteCandidates::scan, for the candidates it was made from, or nothing when the
    // answer would take more than `budget` steps (places looked at, bytes compared over the
    // sorted depth).
    std::optional<std::vector<PaletteHit>> best(const PaletteCandidates& candidates, std::string_view query,
                                                std::size_t limit, std::size_t budget = kStepBudget) const;

private:
    // Each character's offset in the text, in the order of the text from there on (its first
    // kSortDepth bytes), so that the places where a query begins are one run of it.
    std::vector<std::uint32_t> suffixes_;
    // A tree of minima over the suffixes' ranks (the leaves from `leaves_` on): a suffix's rank is
    // its level for a query that begins there (0 at a label's start, 1 after its last "/", else
    // 2) times the number of candidates, plus its candidate's place in length order.
    std::vector<std::uint32_t> tree_;
    std::size_t leaves_ = 0;
    std::vector<std::uint32_t> by_length_;  // the candidates by label length, then position
};

// The index's answer where it gives one, else the scan's.
std::vector<PaletteHit> palette_best(const PaletteCandidates& candidates, const PaletteIndex* index,
                                     std::string_view query, std::size_t limit);

}  // namespace qv
