// The session's ids are the program's ids: a name holding a hidden, control or bidi character
// is found by everything that names it, keeps its own row, and reaches the backend byte for
// byte; only what is drawn shows the character as U+FFFD.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "app/key_map.hpp"
#include "app/session_sync.hpp"
#include "app_fixture.hpp"
#include "texts/inspector.hpp"
#include "views/row_markers.hpp"

namespace qv {
namespace {

using namespace qv::testing;

const std::string kFffd = "\xEF\xBF\xBD";
const std::string kZwsp = "\xE2\x80\x8B";  // U+200B
const std::string kZwnj = "\xE2\x80\x8C";  // U+200C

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

TEST(RawIdTest, EveryLookupFindsANameWithAHiddenCharacter) {
    // Soft hyphen, zero-width space, escape, right-to-left override, a line feed.
    for (const std::string hidden : {"\xC2\xAD", "\xE2\x80\x8B", "\x1b", "\xE2\x80\xAE", "\n"}) {
        SCOPED_TRACE(hidden);
        const std::string shown = hidden == "\n" ? "\xE2\x86\xB5" : kFffd;
        const std::string topic_id = "topic:/t_shy_" + hidden + "x";
        TerminalApp app = make_app(session_with(hidden));

        // The saved view restores the selection, and is not sent back as a change.
        apply_startup_selection(app);
        EXPECT_EQ(app.view, ViewId::Topics);
        EXPECT_EQ(app.selected_id, topic_id);
        EXPECT_FALSE(app.pending_selection.has_value());
        EXPECT_EQ(view_state_snapshot(app), *app.last_view_state);

        // The row shows the character replaced; its marker is its finding's severity, and
        // its annotation the measured rate.
        const NavRow* topic = row_with_id(app, topic_id);
        ASSERT_TRUE(topic);
        EXPECT_EQ(topic->label(), "/t_shy_" + shown + "x");
        // The inspector names the selection in its display form too.
        const std::string inspector = inspector_text(app);
        EXPECT_TRUE(inspector.starts_with(topic_id.substr(0, 13) + shown + "x\n")) << inspector.substr(0, 40);
        const RowDecoration marker = row_decoration(app, *topic);
        EXPECT_EQ(marker.marker, "✕");
        EXPECT_NE(marker.annotation.find("4.5"), std::string::npos) << marker.annotation;

        // The frame's row shows its edge's rate.
        switch_view(app, ViewId::TF);
        const NavRow* frame = row_with_id(app, "frame:cam" + hidden + "_link");
        ASSERT_TRUE(frame);
        EXPECT_EQ(row_decoration(app, *frame).annotation, "30.0 Hz");

        // Enter on the finding in Health opens the topic.
        switch_view(app, ViewId::Health);
        ASSERT_TRUE(select_row_with_id(app, "problem:rate:/t_shy_" + hidden + "x"));
        app.notice.clear();
        activate_selection(app);
        EXPECT_EQ(app.notice, "");
        EXPECT_EQ(app.view, ViewId::Topics);
        EXPECT_EQ(app.selected_id, topic_id);
    }
}

// Beside /sc<U+200B>an (10 Hz, an error finding) a topic /sc<U+200C>an (1 Hz, no finding):
// two rows that look alike, each with its own rate and marker, each its own request target,
// and a reload keeps the second selected.
TEST(RawIdTest, NamesDifferingOnlyInAHiddenCharacterStayTwo) {
    const std::string first = "/sc" + kZwsp + "an";
    const std::string second = "/sc" + kZwnj + "an";
    json s = sample();
    s.erase("selection");
    for (const std::string& name : {first, second})
        s["entities"].push_back({{"id", "topic:" + name},
                                 {"kind", "topic"},
                                 {"name", name},
                                 {"details", {{"publisher_count", 1}, {"subscriber_count", 1}}}});
    s["current"]["rates"]["topics"][first] = {{"status", "measured"}, {"mean_rate_hz", 10.0}};
    s["current"]["rates"]["topics"][second] = {{"status", "measured"}, {"mean_rate_hz", 1.0}};
    s["problems"]["findings"].push_back({{"id", "problem:rate:" + first},
                                         {"severity", "error"},
                                         {"title", "Too fast"},
                                         {"detector", "rate"},
                                         {"target", "topic:" + first}});
    ChannelApp c(s, ViewId::Topics);
    rebuild_rows(c.app);

    const NavRow* a = row_with_id(c.app, "topic:" + first);
    const NavRow* b = row_with_id(c.app, "topic:" + second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->label(), b->label());
    EXPECT_EQ(row_decoration(c.app, *a).marker, "✕");
    EXPECT_EQ(row_decoration(c.app, *a).annotation, "10.0 Hz");
    EXPECT_EQ(row_decoration(c.app, *b).marker, "●");
    EXPECT_EQ(row_decoration(c.app, *b).annotation, "1.0 Hz");

    ASSERT_TRUE(select_row_with_id(c.app, "topic:" + second));
    ASSERT_TRUE(handle_key(c.app, key_char('r')));
    EXPECT_EQ(c.lines(), R"({"action":"refresh","entity_id":"topic:/sc)" + kZwnj + R"(an","side":"current"})" "\n");

    // The same document again, as a reload brings it: the selection stays on the second.
    reload_session(c.app, build_entity_model(s));
    EXPECT_EQ(c.app.selected_id, "topic:" + second);
    ASSERT_LT(c.app.selected, c.app.rows.size());
    EXPECT_EQ(c.app.rows[c.app.selected].id(), "topic:" + second);
}

// Every request a row's key writes carries the row's id as the session wrote it, byte for
// byte (the writer escapes only what JSON requires): a topic, a node, a frame, a problem and an experiment, and the
// saved view's selection.
TEST(RawIdTest, RequestLinesCarryTheSessionsIds) {
    json s = sample();
    s.erase("selection");
    s["entities"].push_back({{"id", "topic:/sc" + kZwsp + "an"}, {"kind", "topic"}, {"name", "/sc" + kZwsp + "an"}});
    s["entities"].push_back({{"id", "node:/sl" + kZwsp + "am"}, {"kind", "node"}, {"name", "/sl" + kZwsp + "am"}});
    s["current"]["tf"]["edges"].push_back({{"parent", "odom"}, {"child", "base" + kZwsp + "link"}});
    s["problems"]["findings"].push_back(
        {{"id", "problem:qos:/sc" + kZwsp + "an"}, {"severity", "error"}, {"title", "t"}, {"detector", "qos"}});
    s["task"]["experiments"].push_back({{"id", "e" + kZwsp + "2"}, {"hypothesis", "h"}});
    struct Case {
        ViewId view;
        std::string id;
        char key;
        std::string line;
    };
    const Case cases[] = {
        {ViewId::Topics, "topic:/sc" + kZwsp + "an", 'r',
         R"({"action":"refresh","entity_id":"topic:/sc)" + kZwsp + R"(an","side":"current"})"},
        {ViewId::Nodes, "node:/sl" + kZwsp + "am", 'r',
         R"({"action":"refresh","entity_id":"node:/sl)" + kZwsp + R"(am","side":"current"})"},
        {ViewId::TF, "frame:base" + kZwsp + "link", 'r',
         R"({"action":"refresh","entity_id":"frame:base)" + kZwsp + R"(link","side":"current"})"},
        {ViewId::Health, "problem:qos:/sc" + kZwsp + "an", 'r',
         R"({"action":"refresh","entity_id":"problem:qos:/sc)" + kZwsp + R"(an","side":"current"})"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        ChannelApp c(s, k.view);
        rebuild_rows(c.app);
        ASSERT_TRUE(select_row_with_id(c.app, k.id));
        ASSERT_TRUE(handle_key(c.app, key_char(static_cast<unsigned char>(k.key))));
        EXPECT_EQ(c.lines(), k.line + "\n");
    }

    // Enter on an experiment selects it for the backend; the view switch before it saved the
    // view with the experiment's id.
    ChannelApp c(s, ViewId::Project);
    rebuild_rows(c.app);
    c.app.last_view_state = view_state_snapshot(c.app);
    ASSERT_TRUE(select_row_with_id(c.app, "experiment:e" + kZwsp + "2"));
    save_view_state(c.app);
    activate_selection(c.app);
    const std::string lines = c.lines();
    EXPECT_NE(lines.find(R"("selected_id":"experiment:e)" + kZwsp + R"(2")"), std::string::npos) << lines;
    EXPECT_NE(lines.find(R"({"action":"select_experiment","entity_id":"experiment:e)" + kZwsp + R"(2","experiment_id":"e)" +
                         kZwsp + R"(2","side":"current"})"),
              std::string::npos)
        << lines;
}

}  // namespace
}  // namespace qv
