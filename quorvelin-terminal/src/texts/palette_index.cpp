#include "texts/palette_index.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <queue>
#include <stdexcept>

namespace qv {

namespace {

// How far the suffixes are sorted; a longer query is looked up by its head and checked whole.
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

PaletteIndex::PaletteIndex(std::vector<PaletteLabel> labels) : labels_(std::move(labels)) {
    const std::size_t n = labels_.size();
    std::size_t bytes = kSortDepth;
    for (const PaletteLabel& l : labels_) bytes += l.form.size() + 1;
    // Ranks and offsets are 32-bit: far beyond what a session of 32 MiB can hold.
    if (bytes >= kNone || n >= kNone / 3) throw std::length_error("palette index too large");

    by_length_.resize(n);
    std::iota(by_length_.begin(), by_length_.end(), 0u);
    std::stable_sort(by_length_.begin(), by_length_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return labels_[a].label.size() < labels_[b].label.size(); });
    std::vector<std::uint32_t> place(n);
    for (std::uint32_t i = 0; i < n; ++i) place[by_length_[i]] = i;

    text_.reserve(bytes);
    std::vector<std::uint32_t> rank_at;  // by offset in the text, kNone at the NULs
    rank_at.reserve(bytes);
    for (std::uint32_t c = 0; c < n; ++c) {
        const std::string& form = labels_[c].form;
        const std::size_t slash = form.rfind('/');
        const std::size_t tail = slash == std::string::npos ? 0 : slash + 1;
        for (std::size_t i = 0; i < form.size(); ++i) {
            const std::uint32_t level = i == 0 ? 0 : i == tail ? 1 : 2;
            rank_at.push_back(is_continuation(form[i]) ? kNone : level * static_cast<std::uint32_t>(n) + place[c]);
        }
        text_ += form;
        text_ += '\0';
        rank_at.push_back(kNone);
    }
    text_.append(kSortDepth, '\0');

    // Compared by their first eight bytes as one number, then by the rest: most suffixes
    // differ early, and a number compares at once.
    const char* t = text_.data();
    suffixes_.reserve(static_cast<std::size_t>(std::count_if(rank_at.begin(), rank_at.end(), [](std::uint32_t r) { return r != kNone; })));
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

std::vector<PaletteHit> PaletteIndex::best(std::string_view query, std::size_t limit) const {
    std::vector<PaletteHit> hits;
    if (query.empty() || labels_.empty() || limit == 0) return hits;
    const std::string_view head = query.substr(0, std::min(query.size(), kSortDepth));
    const char* t = text_.data();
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
    const auto n = static_cast<std::uint32_t>(labels_.size());
    std::vector<std::uint32_t> taken;
    while (!open.empty() && hits.size() < limit) {
        const auto [rank, node] = open.top();
        open.pop();
        if (rank == kNone) continue;
        if (node < leaves_) {
            open.emplace(tree_[2 * node], 2 * node);
            open.emplace(tree_[2 * node + 1], 2 * node + 1);
            continue;
        }
        // A query longer than the sorted depth is checked whole where it begins.
        if (query.size() > head.size() && text_.compare(suffixes_[node - leaves_], query.size(), query) != 0) continue;
        const std::uint32_t candidate = by_length_[rank % n];
        // A candidate comes once, at its least rank: a query it holds twice comes again after.
        if (std::find(taken.begin(), taken.end(), candidate) != taken.end()) continue;
        taken.push_back(candidate);
        hits.push_back({rank / n, candidate});
    }
    return hits;
}

}  // namespace qv
