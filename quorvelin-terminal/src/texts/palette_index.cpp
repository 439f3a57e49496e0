#include "texts/palette_index.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <stdexcept>

#include "model/value_text.hpp"

namespace qv {

namespace {

// How far the suffixes are sorted; a longer query is looked up by its head and checked whole.
// The text ends with as many NULs, so that a comparison that far never leaves it.
constexpr std::size_t kSortDepth = 64;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The eight bytes at `p` as one number, the first the highest: numbers order as the bytes do.
std::uint64_t head_at(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

}  // namespace

void BestMatches::offer(unsigned level, std::size_t label_bytes, std::size_t candidate) {
    const Key key{level, label_bytes, candidate};
    if (heap_.size() < limit_) {
        heap_.push_back(key);
        std::push_heap(heap_.begin(), heap_.end());
    } else if (!heap_.empty() && key < heap_.front()) {
        std::pop_heap(heap_.begin(), heap_.end());
        heap_.back() = key;
        std::push_heap(heap_.begin(), heap_.end());
    }
}

bool BestMatches::holds(std::size_t candidate) const {
    return std::any_of(heap_.begin(), heap_.end(), [&](const Key& k) { return k.candidate == candidate; });
}

std::vector<PaletteHit> BestMatches::take() {
    std::sort_heap(heap_.begin(), heap_.end());
    std::vector<PaletteHit> hits;
    hits.reserve(heap_.size());
    for (const Key& k : heap_) hits.push_back({k.level, k.candidate});
    return hits;
}

void PaletteCandidates::add(std::string_view label) {
    const std::string form = match_form(label);
    // Offsets and ranks are 32-bit: far beyond what a session of 32 MiB can hold.
    if (text_.size() + form.size() + 1 + kSortDepth >= kNone || start_.size() >= kNone / 3 ||
        labels_.size() + label.size() >= kNone)
        throw std::length_error("palette candidates too large");
    if (!text_.empty()) text_.resize(text_.size() - kSortDepth);
    const std::size_t slash = form.rfind('/');
    start_.push_back(static_cast<std::uint32_t>(text_.size()));
    tail_.push_back(slash == std::string::npos ? 0 : static_cast<std::uint32_t>(slash + 1));
    label_start_.push_back(static_cast<std::uint32_t>(labels_.size()));
    labels_ += label;
    text_ += form;
    text_ += '\0';
    text_.append(kSortDepth, '\0');
}

std::string_view PaletteCandidates::form(std::size_t candidate) const {
    const std::size_t end = candidate + 1 < start_.size() ? start_[candidate + 1] - 1 : text_.size() - kSortDepth - 1;
    return std::string_view(text_).substr(start_[candidate], end - start_[candidate]);
}

std::vector<PaletteHit> PaletteCandidates::scan(std::string_view query, std::size_t limit) const {
    if (query.empty() || limit == 0 || start_.empty()) return {};
    BestMatches best(limit);
    std::size_t at_start = 0;  // the matches at levels 0 and 1
    for (std::size_t c = 0; c < start_.size(); ++c) {
        const std::string_view f = form(c);
        if (f.starts_with(query)) {
            best.offer(0, label_bytes(c), c);
            ++at_start;
        } else if (tail_[c] != 0 && f.substr(tail_[c]).starts_with(query)) {
            best.offer(1, label_bytes(c), c);
            ++at_start;
        }
    }
    // Every match elsewhere comes after those: with enough of them, none is looked for.
    if (at_start < limit) {
        const char* t = text_.data();
        const std::size_t end = text_.size() - kSortDepth;
        std::size_t p = 0;
        while (p < end) {
            const void* found = ::memmem(t + p, end - p, query.data(), query.size());
            if (!found) break;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - t);
            const std::size_t c =
                static_cast<std::size_t>(std::upper_bound(start_.begin(), start_.end(), at) - start_.begin()) - 1;
            const std::size_t form_end = start_[c] + form(c).size();
            if (at + query.size() > form_end) {
                p = at + 1;  // across a form's end: no candidate holds it there
                continue;
            }
            // The first place is enough: a candidate comes once.
            if (!best.holds(c)) best.offer(2, label_bytes(c), c);
            p = form_end + 1;
        }
    }
    return best.take();
}

std::size_t PaletteIndex::peak_bytes(const PaletteCandidates& candidates) {
    const std::size_t text = candidates.text_.size(), n = candidates.size();
    // The rank of each byte while the suffixes sort, the suffixes, their tree, the two orders.
    return sizeof(std::uint32_t) * (text + 3 * text + 2 * n);
}

PaletteIndex::PaletteIndex(const PaletteCandidates& candidates) {
    const std::size_t n = candidates.size();
    by_length_.resize(n);
    std::iota(by_length_.begin(), by_length_.end(), 0u);
    std::stable_sort(by_length_.begin(), by_length_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return candidates.label_bytes(a) < candidates.label_bytes(b);
    });
    std::vector<std::uint32_t> place(n);
    for (std::uint32_t i = 0; i < n; ++i) place[by_length_[i]] = i;

    const std::string& text = candidates.text_;
    std::vector<std::uint32_t> rank_at(text.size(), kNone);  // by offset in the text, kNone at the NULs
    std::size_t count = 0;
    for (std::uint32_t c = 0; c < n; ++c) {
        const std::string_view form = candidates.form(c);
        const std::size_t start = candidates.start_[c], tail = candidates.tail_[c];
        for (std::size_t i = 0; i < form.size(); ++i) {
            if (is_continuation(form[i])) continue;
            const std::uint32_t level = i == 0 ? 0 : i == tail ? 1 : 2;
            rank_at[start + i] = level * static_cast<std::uint32_t>(n) + place[c];
            ++count;
        }
    }
    place = {};

    // Compared by their first eight bytes as one number, then by the rest: most suffixes
    // differ early, and a number compares at once.
    const char* t = text.data();
    suffixes_.reserve(count);
    for (std::uint32_t at = 0; at < rank_at.size(); ++at)
        if (rank_at[at] != kNone) suffixes_.push_back(at);
    std::sort(suffixes_.begin(), suffixes_.end(), [t](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t ha = head_at(t + a), hb = head_at(t + b);
        if (ha != hb) return ha < hb;
        // Equal heads that hold a label's end are one text.
        return std::memchr(t + a, '\0', 8) == nullptr && std::memcmp(t + a + 8, t + b + 8, kSortDepth - 8) < 0;
    });

    // Laid out bottom-up, the leaves after the inner nodes: node i's children are 2i and 2i + 1.
    leaves_ = suffixes_.size();
    tree_.assign(2 * leaves_, kNone);
    for (std::size_t i = 0; i < suffixes_.size(); ++i) tree_[leaves_ + i] = rank_at[suffixes_[i]];
    for (std::size_t i = leaves_; i-- > 1;) tree_[i] = std::min(tree_[2 * i], tree_[2 * i + 1]);
}

std::optional<std::vector<PaletteHit>> PaletteIndex::best(const PaletteCandidates& candidates, std::string_view query,
                                                          std::size_t limit, std::size_t budget) const {
    std::vector<PaletteHit> hits;
    if (query.empty() || by_length_.empty() || limit == 0) return hits;
    const std::string_view head = query.substr(0, std::min(query.size(), kSortDepth));
    const std::string& text = candidates.text_;
    const char* t = text.data();
    // The run of suffixes that begin with the head.
    const auto first = std::lower_bound(suffixes_.begin(), suffixes_.end(), head, [&](std::uint32_t s, std::string_view h) {
        return std::memcmp(t + s, h.data(), h.size()) < 0;
    });
    const auto last = std::upper_bound(first, suffixes_.end(), head, [&](std::string_view h, std::uint32_t s) {
        return std::memcmp(h.data(), t + s, h.size()) < 0;
    });
    if (first == last) return hits;

    // The run's ranks, least first: its covering nodes, then their children as each is taken.
    using Node = std::pair<std::uint32_t, std::size_t>;  // (least rank below, node)
    std::priority_queue<Node, std::vector<Node>, std::greater<>> open;
    for (std::size_t lo = leaves_ + static_cast<std::size_t>(first - suffixes_.begin()),
                     hi = leaves_ + static_cast<std::size_t>(last - suffixes_.begin());
         lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1) open.emplace(tree_[lo], lo), ++lo;
        if (hi & 1) --hi, open.emplace(tree_[hi], hi);
    }
    const auto n = static_cast<std::uint32_t>(by_length_.size());
    // A check of a query longer than the sorted depth costs a step per depth it compares.
    const std::size_t check_steps = query.size() > head.size() ? 1 + (query.size() - head.size()) / kSortDepth : 0;
    std::size_t steps = 0;
    std::vector<std::uint32_t> taken;
    while (!open.empty() && hits.size() < limit) {
        // A candidate that holds the query many times, or many places that the head only
        // matches, would take as many steps: the scan answers in time bounded by the text.
        if (++steps > budget) return std::nullopt;
        const auto [rank, node] = open.top();
        open.pop();
        if (rank == kNone) continue;
        if (node < leaves_) {
            open.emplace(tree_[2 * node], 2 * node);
            open.emplace(tree_[2 * node + 1], 2 * node + 1);
            continue;
        }
        if (check_steps != 0) {
            steps += check_steps;
            if (text.compare(suffixes_[node - leaves_], query.size(), query) != 0) continue;
        }
        const std::uint32_t candidate = by_length_[rank % n];
        // A candidate comes once, at its least rank: a query it holds twice comes again after.
        if (std::find(taken.begin(), taken.end(), candidate) != taken.end()) continue;
        taken.push_back(candidate);
        hits.push_back({rank / n, candidate});
    }
    return hits;
}

std::vector<PaletteHit> palette_best(const PaletteCandidates& candidates, const PaletteIndex* index,
                                     std::string_view query, std::size_t limit) {
    if (index)
        if (std::optional<std::vector<PaletteHit>> hits = index->best(candidates, query, limit)) return std::move(*hits);
    return candidates.scan(query, limit);
}

}  // namespace qv
