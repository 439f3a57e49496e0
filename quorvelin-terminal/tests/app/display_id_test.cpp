// An entity whose name holds a hidden, control or bidi character is found by everything that
// names it, exactly as one without: every lookup key is made the way the ids are.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "app/session_sync.hpp"
#include "app_fixture.hpp"
#include "views/row_markers.hpp"

namespace qv {
namespace {

using namespace qv::testing;

const std::string kFffd = "\xEF\xBF\xBD";

// One session per hidden character: a topic named with it, a finding on that topic, its
// measured rate, a TF frame named with it whose edge has a rate, and a saved view selecting
// the topic.
json session_with(const std::string& hidden) {
    const std::string topic = "/t_shy_" + hidden + "x";
    const std::string frame = "cam" + hidden + "_link";
    json s = sample();
    s.erase("selection");
    s["entities"].push_back({{"id", "topic:" + topic},
                             {"kind", "topic"},
                             {"name", topic},
                             {"details", {{"publisher_count", 1}, {"subscriber_count", 1}}}});
    s["problems"]["findings"].push_back({{"id", "problem:rate:" + topic},
                                         {"severity", "error"},
                                         {"title", "No messages on " + topic},
                                         {"detector", "rate"},
                                         {"target", "topic:" + topic}});
    s["current"]["rates"]["topics"][topic] = {{"status", "measured"}, {"mean_rate_hz", 4.5}, {"count", 22}};
    s["current"]["tf"]["edges"].push_back({{"parent", "base_link"}, {"child", frame}, {"rate_hz", 30.0}});
    s["view_state"] = {{"tab", 2}, {"filter", ""}, {"selected_id", "topic:" + topic}};
    return s;
}

const NavRow* row_with_id(const TerminalApp& app, const std::string& id) {
    auto it = std::find_if(app.rows.begin(), app.rows.end(), [&](const NavRow& r) { return r.id() == id; });
    return it == app.rows.end() ? nullptr : &*it;
}

TEST(DisplayIdTest, EveryLookupFindsANameWithAHiddenCharacter) {
    // Soft hyphen, zero-width space, escape, right-to-left override, a line feed.
    for (const std::string hidden : {"\xC2\xAD", "\xE2\x80\x8B", "\x1b", "\xE2\x80\xAE", "\n"}) {
        SCOPED_TRACE(hidden);
        const std::string shown = hidden == "\n" ? "\xE2\x86\xB5" : kFffd;
        const std::string topic_id = "topic:/t_shy_" + shown + "x";
        TerminalApp app = make_app(session_with(hidden));

        // The saved view restores the selection, and is not sent back as a change.
        apply_startup_selection(app);
        EXPECT_EQ(app.view, ViewId::Topics);
        EXPECT_EQ(app.selected_id, topic_id);
        EXPECT_FALSE(app.pending_selection.has_value());
        EXPECT_EQ(app.last_view_state->selected_id, topic_id);

        // The topic's marker is its finding's severity, and its annotation the measured rate.
        const NavRow* topic = row_with_id(app, topic_id);
        ASSERT_TRUE(topic);
        const RowDecoration marker = row_decoration(app, *topic);
        EXPECT_EQ(marker.marker, "✕");
        EXPECT_NE(marker.annotation.find("4.5"), std::string::npos) << marker.annotation;

        // The frame's row shows its edge's rate.
        switch_view(app, ViewId::TF);
        const NavRow* frame = row_with_id(app, "frame:cam" + shown + "_link");
        ASSERT_TRUE(frame);
        EXPECT_EQ(row_decoration(app, *frame).annotation, "30.0 Hz");

        // Enter on the finding in Health opens the topic.
        switch_view(app, ViewId::Health);
        ASSERT_TRUE(select_row_with_id(app, "problem:rate:/t_shy_" + shown + "x"));
        app.notice.clear();
        activate_selection(app);
        EXPECT_EQ(app.notice, "");
        EXPECT_EQ(app.view, ViewId::Topics);
        EXPECT_EQ(app.selected_id, topic_id);
    }
}

}  // namespace
}  // namespace qv
