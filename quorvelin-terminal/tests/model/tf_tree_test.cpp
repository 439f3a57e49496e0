/*
 * Checks how a JSON list of frames and parent-child edges becomes the indented rows of a tree.
 * build_tf_tree puts frames without a parent first, each followed by its descendants, then frames
 * reachable only through a cycle. The tests compare whole label lists for many shapes, then the
 * ids and data of single rows, the limit on indentation, and the name order that makes cycles
 * appear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tf_tree.hpp"

namespace qv {
namespace {

struct TreeCase {
    const char* name;
    // JSON source text, parsed anew for each case; "null" stands for a tree that is absent.
    const char* tf;
    std::vector<std::string> labels;
};

// Reduces rows to their labels, which carry indent and branch mark, so one comparison covers
// order, depth and names.
std::vector<std::string> labels_of(const std::vector<NavRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.label());
    return out;
}

const std::string kBranch = "\xE2\x94\x94\xE2\x94\x80 ";

// Siblings and roots sort by bytes, so "B" comes before "a". A frame with two parents is listed
// under the first one reached: c appears below p1, and p2 stands alone.
TEST(TfTree, Shapes) {
    const TreeCase cases[] = {
        {"missing", "null", {}},
        {"empty", "{}", {}},
        {"wrong types", R"({"frames":"map","edges":{"parent":"a"}})", {}},
        {"frames only are roots", R"({"frames":["b","a"]})", {"a", "b"}},
        {"chain", R"({"frames":["map"],"edges":[{"parent":"map","child":"odom"},{"parent":"odom","child":"base"}]})",
         {"map", "  " + kBranch + "odom", "    " + kBranch + "base"}},
        {"children ascending", R"({"edges":[{"parent":"r","child":"z"},{"parent":"r","child":"a"},{"parent":"a","child":"m"}]})",
         {"r", "  " + kBranch + "a", "    " + kBranch + "m", "  " + kBranch + "z"}},
        {"roots by bytes", R"({"frames":["b","B","a"]})", {"B", "a", "b"}},
        {"two parents listed once", R"({"edges":[{"parent":"p1","child":"c"},{"parent":"p2","child":"c"}]})",
         {"p1", "  " + kBranch + "c", "p2"}},
        {"missing parent is unknown", R"({"edges":[{"child":"x"}]})", {"unknown", "  " + kBranch + "x"}},
        {"non-string frames", R"({"frames":[3,null]})", {"3", "unknown"}},
        // Frames only on a cycle have no root; they are still listed, from the first name on.
        {"pure cycle", R"({"edges":[{"parent":"b","child":"a"},{"parent":"a","child":"b"}]})",
         {"a", "  " + kBranch + "b"}},
        {"cycle beside a tree", R"({"frames":["root"],"edges":[{"parent":"x","child":"y"},{"parent":"y","child":"x"}]})",
         {"root", "x", "  " + kBranch + "y"}},
        {"self loop", R"({"edges":[{"parent":"s","child":"s"}]})", {"s"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels_of(build_tf_tree(json::parse(c.tf))), c.labels) << c.name;
    }
}

TEST(TfTree, RowData) {
    const json tf = json::parse(R"({"edges":[{"parent":"map","child":"odom","rate_hz":20.0},
        {"parent":"map","child":"map"},{"parent":"x","child":"odom"}]})");
    const auto rows = build_tf_tree(tf);
    // Must stop the test on a mismatch, because the lines below index into rows.
    ASSERT_EQ(rows.size(), 3u);
    // map is its own child, so x is the only root; map is placed after the roots.
    EXPECT_EQ(rows[0].id(), "frame:x");
    // Both map and x are parents of odom, but x is walked first as the only root, so odom lands
    // under x and is not repeated under map.
    EXPECT_EQ(rows[1].id(), "frame:odom");
    EXPECT_EQ(rows[1].label(), "  " + kBranch + "odom");
    EXPECT_EQ(rows[2].id(), "frame:map");
    EXPECT_EQ(rows[2].label(), "map");
    // The self edge is carried twice, in edge order.
    EXPECT_EQ(rows[2].data["edges"], json::parse(R"([{"parent":"map","child":"odom","rate_hz":20.0},
        {"parent":"map","child":"map"},{"parent":"map","child":"map"}])"));
    // Both parents' edges are on the child's row.
    EXPECT_EQ(rows[1].data["edges"].size(), 2u);
    EXPECT_EQ(rows[1].data["frame"], "odom");
    EXPECT_EQ(rows[1].data["publisher_attribution"], std::string(kPublisherAttribution));
    // Exactly edges, frame and publisher_attribution; an added member has to be reflected here.
    EXPECT_EQ(rows[1].data.size(), 3u);
    // A frame with no edges still carries an empty array, not null.
    EXPECT_EQ(build_tf_tree(json::parse(R"({"frames":["lone"]})"))[0].data["edges"], json::array());
}

TEST(TfTree, IndentStopsGrowingAtSixteen) {
    json edges = json::array();
    for (int i = 0; i < 20; ++i) {
        // Links f100 to f101 and so on up to f120: 20 edges, 21 frames, one per depth.
        edges.push_back({{"parent", "f" + std::to_string(100 + i)}, {"child", "f" + std::to_string(101 + i)}});
    }
    const auto rows = build_tf_tree(json{{"edges", edges}});
    ASSERT_EQ(rows.size(), 21u);
    // The indent is two spaces per depth, so f116 at depth 16 has 32. At depth 20, f120 would have
    // 40 but stays at 32.
    EXPECT_EQ(rows[16].label(), std::string(32, ' ') + kBranch + "f116");
    EXPECT_EQ(rows[20].label(), std::string(32, ' ') + kBranch + "f120");
}

TEST(TfTree, FrameNamesListRootsThenEveryName) {
    // The second argument holds the children. a and c are not among them and lead, then every name
    // follows, roots included. When all names are children, as in a cycle, only the full list
    // remains.
    EXPECT_EQ(collect_frame_names({"a", "b", "c"}, {"b"}), (std::vector<std::string>{"a", "c", "a", "b", "c"}));
    EXPECT_EQ(collect_frame_names({"a", "b"}, {"a", "b"}), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace qv
