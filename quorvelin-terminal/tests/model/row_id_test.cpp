/*
 * Checks that a row id is a kind's prefix, a colon and a name, and that it reads back only under
 * the kind it was built with.
 */
#include "model/nav_row.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RowIds, BuiltAndReadByKind) {
    const RowKind kinds[] = {RowKind::Topic, RowKind::Node,    RowKind::Frame, RowKind::Problem, RowKind::Health,
                             RowKind::Run,   RowKind::Check,   RowKind::Project, RowKind::Task,  RowKind::Experiment};
    for (const RowKind kind : kinds) {
        // The name holds a colon of its own, so reading it back must strip only the first prefix:
        // "topic:/a:b" gives "/a:b".
        const std::string id = row_id(kind, "/a:b");
        EXPECT_TRUE(is_row_kind(id, kind)) << id;
        EXPECT_EQ(row_id_name(id, kind), "/a:b");
        for (const RowKind other : kinds) {
            if (other == kind) continue;
            EXPECT_FALSE(is_row_kind(id, other)) << id;
        }
    }
    EXPECT_EQ(row_id(RowKind::Topic, "/scan"), "topic:/scan");
    EXPECT_EQ(row_id(RowKind::Check, "r:0"), "check:r:0");
    // An id of another kind reads as itself.
    EXPECT_EQ(row_id_name("node:/n", RowKind::Topic), "node:/n");
    // Without a colon there is no prefix to strip, even when the text equals the kind's word.
    EXPECT_EQ(row_id_name("topic", RowKind::Topic), "topic");
}

}  // namespace
}  // namespace qv
