// The palette's search against the rule it stands for: every candidate's match level by
// palette_form_match_level, the best by level, then label length in bytes, then order.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/value_text.hpp"
#include "texts/palette_index.hpp"

namespace qv {
namespace {

std::vector<PaletteHit> reference(const std::vector<PaletteLabel>& labels, std::string_view query, std::size_t limit) {
    std::vector<PaletteHit> all;
    for (std::size_t c = 0; c < labels.size(); ++c)
        if (const auto level = palette_form_match_level(labels[c].form, query)) all.push_back({*level, c});
    std::stable_sort(all.begin(), all.end(), [&](const PaletteHit& a, const PaletteHit& b) {
        if (a.level != b.level) return a.level < b.level;
        return labels[a.candidate].label.size() < labels[b.candidate].label.size();
    });
    if (all.size() > limit) all.resize(limit);
    return all;
}

std::string hits_text(const std::vector<PaletteHit>& hits) {
    std::string out;
    for (const PaletteHit& h : hits) out += std::to_string(h.level) + ":" + std::to_string(h.candidate) + " ";
    return out;
}

TEST(PaletteIndex, FindsWhatAPassOverEveryCandidateFinds) {
    const std::string long_query(80, 'a');  // beyond the depth the index sorts to
    std::vector<std::string> names = {
        "/robot/scan", "/scan", "scan", "/robot/scan_front", "Scanner", "/a/b/scan/", "/robot/lidar/scan",
        "/ŞCAN/ünïcode", "/ünï", "/x/ünïcode_scan", "scan/scan/scan", "/robot/a" + long_query + "b",
        long_query + "c", "/" + long_query, "", "//", "/s", "problem: scan rate low", "sca", "SCAN",
    };
    // Many alike, as a large session has them: ties go by length, then order.
    for (int i = 0; i < 300; ++i) names.push_back("/e_" + std::to_string(1000 + i * 7));
    std::vector<PaletteLabel> labels;
    for (const std::string& n : names) labels.push_back({n, match_form(n)});
    const PaletteIndex index(labels);
    for (const std::string& q : std::vector<std::string>{"s", "scan", "/", "/s", "/scan", "sc", "an", "n", "/robot", "robot/", "ünï", "şcan",
                                "code", "scan/", "/e_1", "e_10", "7", "00", "zzz", "ab", std::string("a") + long_query,
                                long_query, long_query + "b", long_query + "c", "/" + long_query + "b", "a", "aa"}) {
        for (const std::size_t limit : {std::size_t{1}, std::size_t{12}, std::size_t{400}}) {
            SCOPED_TRACE(q + " limit " + std::to_string(limit));
            EXPECT_EQ(hits_text(index.best(q, limit)), hits_text(reference(labels, q, limit)));
        }
    }
    EXPECT_TRUE(index.best("", 12).empty()) << "an empty query offers no session candidate";
    // No candidate, or none with a character to find.
    EXPECT_TRUE(PaletteIndex(std::vector<PaletteLabel>{}).best("s", 12).empty());
    EXPECT_TRUE(PaletteIndex({{"", ""}, {"", ""}}).best("s", 12).empty());
    EXPECT_EQ(hits_text(PaletteIndex({{"", ""}, {"s", "s"}}).best("s", 12)), "0:1 ");
}

}  // namespace
}  // namespace qv
