// The pane table: every pane but Home has its title.
#include <gtest/gtest.h>

#include "core/panes.hpp"

namespace lw {
namespace {

TEST(PaneTable, Titles) {
    EXPECT_EQ(pane_title(Pane::Home), "");
    EXPECT_EQ(pane_title(Pane::ServiceLogs), "Service logs · selected job events");
    EXPECT_EQ(pane_title(Pane::DemoLog), "Demo log · 100,000 cached fixture rows");
    EXPECT_EQ(pane_title(Pane::DemoDiff), "Demo diff · 2,000 cached fixture rows");
    EXPECT_EQ(pane_title(Pane::RetainedDiagnostic), "RETAINED DIAGNOSTIC · read-only");
    for (Pane p : all_panes()) {
        if (p == Pane::Home) continue;
        EXPECT_FALSE(pane_title(p).empty()) << int(p);
    }
}

}  // namespace
}  // namespace lw
