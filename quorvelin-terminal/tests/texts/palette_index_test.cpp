// The palette's two searches against the rule they stand for: every candidate's match level by
// palette_form_match_level, the best by level, then label length in bytes, then order.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/value_text.hpp"
#include "texts/palette_index.hpp"

namespace qv {
namespace {

std::vector<PaletteHit> reference(const std::vector<std::string>& names, std::string_view query, std::size_t limit) {
    std::vector<PaletteHit> all;
    for (std::size_t c = 0; c < names.size(); ++c)
        if (const auto level = palette_form_match_level(match_form(names[c]), query)) all.push_back({*level, c});
    std::stable_sort(all.begin(), all.end(), [&](const PaletteHit& a, const PaletteHit& b) {
        if (a.level != b.level) return a.level < b.level;
        return names[a.candidate].size() < names[b.candidate].size();
    });
    if (all.size() > limit) all.resize(limit);
    return all;
}

std::string hits_text(const std::vector<PaletteHit>& hits) {
    std::string out;
    for (const PaletteHit& h : hits) out += std::to_string(h.level) + ":" + std::to_string(h.candidate) + " ";
    return out;
}

PaletteCandidates candidates_of(const std::vector<std::string>& names) {
    PaletteCandidates candidates;
    for (const std::string& n : names) candidates.add(n);
    return candidates;
}

const std::string kLong(80, 'a');  // beyond the depth the index sorts to

std::vector<std::string> mixed_names() {
    std::vector<std::string> names = {
        "/robot/scan", "/scan", "scan", "/robot/scan_front", "Scanner", "/a/b/scan/", "/robot/lidar/scan",
        "/ŞCAN/ünïcode", "/ünï", "/x/ünïcode_scan", "scan/scan/scan", "/robot/a" + kLong + "b",
        kLong + "c", "/" + kLong, "", "//", "/s", "problem: scan rate low", "sca", "SCAN",
    };
    // Many alike, as a large session has them: ties go by length, then order.
    for (int i = 0; i < 300; ++i) names.push_back("/e_" + std::to_string(1000 + i * 7));
    return names;
}

// Names of one repeated character: each holds a one-character query thousands of times.
std::vector<std::string> repeated_names() {
    std::vector<std::string> names;
    for (int i = 10; i < 22; ++i) names.push_back("/big" + std::to_string(i) + "_" + std::string(3000 + i, 'x'));
    names.push_back("x");
    return names;
}

// Names under one namespace longer than the sorted depth: every name's head is alike.
const std::string kNamespace = "/" + std::string(69, 'n');
std::vector<std::string> deep_names() {
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back(kNamespace + "/t" + std::to_string(i % 37) + "_" + std::to_string(i));
    return names;
}

std::vector<std::string> random_names() {
    std::mt19937 rng(7);
    const std::vector<std::string> pieces = {"/", "a", "b", "ab", "x", "ü", "A", "_", "/a", "ba"};
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) {
        std::string n;
        for (int k = static_cast<int>(rng() % 12); k >= 0; --k) n += pieces[rng() % pieces.size()];
        names.push_back(n);
    }
    return names;
}

struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> queries;
};

std::vector<Case> cases() {
    std::vector<std::string> random_queries = {"a", "b", "/", "ab", "ba", "/a", "aü", "x", "_a", "abab", "a/b"};
    return {
        {"mixed", mixed_names(),
         {"s", "scan", "/", "/s", "/scan", "sc", "an", "n", "/robot", "robot/", "ünï", "şcan", "code", "scan/", "/e_1",
          "e_10", "7", "00", "zzz", "ab", "a" + kLong, kLong, kLong + "b", kLong + "c", "/" + kLong + "b", "a", "aa"}},
        {"repeated", repeated_names(), {"x", "xx", "xxx", "/big1", "_x", std::string(100, 'x'), "1_x", "y"}},
        {"past the sorted depth", deep_names(),
         {kNamespace + "/t3", kNamespace + "/t3_", kNamespace + "/t36_3", kNamespace.substr(0, 64), kNamespace + "/t",
          kNamespace + "/x", "t3_", "n/t1"}},
        {"random", random_names(), random_queries},
    };
}

TEST(PaletteIndex, IndexAndScanFindWhatAPassOverEveryCandidateFinds) {
    for (const Case& c : cases()) {
        const PaletteCandidates candidates = candidates_of(c.names);
        const PaletteIndex index(candidates);
        for (const std::string& raw : c.queries) {
            const std::string q = match_form(raw);
            for (const std::size_t limit : {std::size_t{1}, std::size_t{12}, std::size_t{400}}) {
                SCOPED_TRACE(std::string(c.what) + ": " + q.substr(0, 90) + " limit " + std::to_string(limit));
                const std::string expected = hits_text(reference(c.names, q, limit));
                EXPECT_EQ(hits_text(candidates.scan(q, limit)), expected);
                // Given all the steps it needs, the index answers; within its own budget it
                // answers the same or leaves the answer to the scan.
                const auto unbounded = index.best(candidates, q, limit, std::size_t{1} << 40);
                ASSERT_TRUE(unbounded.has_value());
                EXPECT_EQ(hits_text(*unbounded), expected);
                EXPECT_EQ(hits_text(palette_best(candidates, &index, q, limit)), expected);
            }
        }
    }
}

TEST(PaletteIndex, NoCandidateOrNoCharacterFindsNothing) {
    const PaletteCandidates none;
    EXPECT_TRUE(none.scan("s", 12).empty());
    EXPECT_TRUE(PaletteIndex(none).best(none, "s", 12)->empty());
    const PaletteCandidates empty = candidates_of({"", ""});
    EXPECT_TRUE(PaletteIndex(empty).best(empty, "s", 12)->empty());
    EXPECT_TRUE(empty.scan("s", 12).empty());
    const PaletteCandidates one = candidates_of({"", "s"});
    EXPECT_EQ(hits_text(*PaletteIndex(one).best(one, "s", 12)), "0:1 ");
    EXPECT_EQ(hits_text(one.scan("s", 12)), "0:1 ");
    EXPECT_TRUE(one.scan("", 12).empty()) << "an empty query offers no session candidate";
}

// The index stops where an answer would look at every place a query repeats inside its best
// candidates, or at every name whose head alone matches a long query, instead of taking them all.
TEST(PaletteIndex, GivesUpWhereItsStepsWouldGrowWithTheRepeats) {
    const std::vector<std::string> repeated = repeated_names();
    const PaletteCandidates candidates = candidates_of(repeated);
    const PaletteIndex index(candidates);
    EXPECT_FALSE(index.best(candidates, "x", 12, 2000).has_value());
    EXPECT_TRUE(index.best(candidates, "/big1", 12, 2000).has_value()) << "one place a candidate";

    const std::vector<std::string> deep = deep_names();
    const PaletteCandidates deep_candidates = candidates_of(deep);
    const PaletteIndex deep_index(deep_candidates);
    EXPECT_FALSE(deep_index.best(deep_candidates, kNamespace + "/t36_3", 12, 200).has_value());
    EXPECT_TRUE(deep_index.best(deep_candidates, kNamespace.substr(0, 60), 12, 200).has_value());
}

}  // namespace
}  // namespace qv
