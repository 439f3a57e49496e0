// The key b on a session with two sides: the loader makes the side not viewed after the model is
// handed over, b swaps it in and keeps the side it left for the b after. Whatever was made
// beforehand, the screens after b and b b are those of a side built on the key.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/event_loop.hpp"
#include "app/key_map.hpp"
#include "app/session_loader.hpp"
#include "app/session_sync.hpp"
#include "app_fixture.hpp"
#include "loader_fixture.hpp"
#include "term/buffer.hpp"
#include "term/buffer_text.hpp"
#include "texts/session_facts.hpp"
#include "views/frame.hpp"
#include "views/overlay.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// `n` topics and nodes of one side under `prefix`, Latin, Hebrew and CJK names in turn, with an
// edge from each node to the topic before it and a finding on every seventh topic.
json side_entities(const std::string& prefix, int n, json& edges, json& findings) {
    const std::vector<std::string> scripts = {"scan", "\xD7\xA1\xD7\xA8\xD7\x99\xD7\xA7\xD7\x94",
                                              "\xE6\x89\xAB\xE6\x8F\x8F"};
    json out = json::array();
    for (int i = 0; i < n; ++i) {
        const std::string kind = i % 2 == 0 ? "topic" : "node";
        const std::string name = "/" + prefix + "/" + scripts[static_cast<std::size_t>(i) % scripts.size()] + "_" +
                                 std::to_string(i);
        out.push_back({{"id", kind + ":" + name}, {"kind", kind}, {"name", name},
                       {"details", {{"publisher_count", i % 3}, {"subscriber_count", 1}}}});
        if (kind == "node")
            edges.push_back({{"node", name}, {"topic", out[static_cast<std::size_t>(i) - 1]["name"]}, {"direction", "pub"}});
        else if (i % 7 == 0)
            findings.push_back({{"id", "problem:rate:" + name}, {"severity", i % 3 == 0 ? "error" : "warning"},
                                {"title", "Rate low on " + name}, {"target", "topic:" + name}});
    }
    return out;
}

// The sample with 1,500 more entities on the current side and 900 on the baseline, their
// edges and frames.
json two_sided_session() {
    json doc = sample();
    json current_edges = doc["current"]["graph"]["edges"], baseline_edges = json::array(), findings = doc["problems"]["findings"];
    json unused = json::array();
    json entities = side_entities("cur", 1500, current_edges, findings);
    for (const json& e : doc["entities"]) entities.push_back(e);
    doc["entities"] = std::move(entities);
    doc["baseline_entities"] = side_entities("old", 900, baseline_edges, unused);
    doc["current"]["graph"]["edges"] = std::move(current_edges);
    doc["baseline"]["graph"]["edges"] = std::move(baseline_edges);
    doc["baseline"]["tf"] = json::parse(R"({"frames":["map","odom","b/laser"],"roots":["map"],
        "edges":[{"parent":"map","child":"odom"},{"parent":"odom","child":"b/laser"},{"parent":"map","child":"b/laser"}],
        "multi_parent_frames":["b/laser"]})");
    doc["problems"]["findings"] = std::move(findings);
    return doc;
}

term::Buffer draw(TerminalApp& app) {
    term::Buffer buf(term::Rect{0, 0, 200, 60});
    render_frame(buf, app, draw_overlays);
    return buf;
}

// The rows where two screens differ, each as shown and as expected.
std::string differing_rows(const term::Buffer& shown, const term::Buffer& expected) {
    std::string out;
    for (std::uint16_t y = 0; y < shown.area().height; ++y)
        if (row_text(shown, y) != row_text(expected, y))
            out += "row " + std::to_string(y) + ":\n  " + row_text(shown, y) + "\n  " + row_text(expected, y) + "\n";
    return out;
}

void press(TerminalApp& app, const std::string& keys) {
    for (const char c : keys) {
        term::KeyEvent key = key_char(static_cast<unsigned char>(c));
        if (c == '\n') key = key_code(term::KeyCode::Enter);
        if (c == '\x1b') key = key_code(term::KeyCode::Esc);
        if (c == '\x7f') key = key_code(term::KeyCode::Backspace);
        run_event_work(app, [&] { return handle_key(app, key); });
    }
}

// The app the program's loader makes of the file, once the loader has made everything it makes
// after handing it over.
TerminalApp loaded_and_settled(SessionLoader& loader, CaptureSide side = CaptureSide::Current) {
    loader.request(side);
    auto loaded = wait_take(loader);
    if (!loaded || !*loaded) return {};
    TerminalApp app(std::move(*loaded).value(), std::nullopt);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.model.kept_side->wanted() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return app;
}

TEST(SideSwitchTest, TheScreensAfterBAndBBAreThoseOfTheSideBuiltOnTheKey) {
    TempDir dir;
    const std::string path = dir.file("session.json");
    const json doc = two_sided_session();
    write_text(path, doc.dump());

    struct Case {
        const char* what;
        std::string before;  // keys before b
        std::string after;   // keys after each b, before its screen
    };
    const std::vector<Case> cases = {
        {"Health", "1", ""},
        {"Health, a problem selected", "1jj", ""},
        {"Graph", "2jjj", ""},
        {"Topics", "3jjjjj", ""},
        {"Topics filtered", "3/scan\n", ""},
        {"Topics filtered in CJK", "3/\xE6\x89\xAB\n", "j"},
        {"Nodes filtered in Hebrew", "4/\xD7\xA1\xD7\xA8\n", ""},
        {"TF", "5j", "j"},
        {"Capture, raw", "9v", ""},
        {"Nodes, then the palette", "4", ":scan"},
        {"Topics, then the palette in CJK", "3", ":\xE6\x89\xAB_1"},
    };
    // Loaded on the current side, or (as a reload while the baseline is viewed) on the baseline.
    for (const bool baseline : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (baseline ? ", loaded on the baseline" : ""));
        SessionLoader loader(path);
        TerminalApp made = loaded_and_settled(loader, baseline ? CaptureSide::Baseline : CaptureSide::Current);
        ASSERT_FALSE(made.model.kept_side->wanted()) << "the loader made the other side";
        TerminalApp slow = make_app(doc, ViewId::Health, baseline);
        for (TerminalApp* app : {&made, &slow}) {
            apply_startup_selection(*app);
            press(*app, c.before);
        }
        ASSERT_EQ(differing_rows(draw(made), draw(slow)), "");
        for (const bool back : {false, true}) {
            SCOPED_TRACE(back ? "b b" : "b");
            // The slow path: the side built on the key, nothing kept from before.
            slow.model.kept_side = std::make_shared<KeptSide>();
            for (TerminalApp* app : {&made, &slow}) press(*app, std::string("b") + c.after);
            EXPECT_EQ(made.model.baseline(), back == baseline);
            const term::Buffer shown = draw(made), expected = draw(slow);
            EXPECT_EQ(differing_rows(shown, expected), "");
            EXPECT_TRUE(shown.cells() == expected.cells()) << "the same texts in the same styles";
            if (c.after.starts_with(":"))
                for (TerminalApp* app : {&made, &slow}) press(*app, "\x1b");
        }
    }
}

// What b swaps in was made before the key, and b b swaps back the very lists b left.
TEST(SideSwitchTest, BSwapsInTheSideMadeBeforehandAndKeepsTheOneItLeaves) {
    TempDir dir;
    const std::string path = dir.file("session.json");
    write_text(path, two_sided_session().dump());
    SessionLoader loader(path);
    TerminalApp app = loaded_and_settled(loader);
    ASSERT_FALSE(app.model.kept_side->wanted());
    apply_startup_selection(app);
    press(app, "1");
    const SessionFacts* current = &session_facts(app.model);
    press(app, "b");
    ASSERT_TRUE(app.model.baseline());
    const SessionFacts& baseline = session_facts(app.model);
    EXPECT_TRUE(baseline.views[view_index(ViewId::Nodes)]) << "the Nodes rows, made before b in Health";
    EXPECT_TRUE(baseline.views[view_index(ViewId::Topics)] && baseline.views[view_index(ViewId::Topics)]->lower_ids);
    EXPECT_EQ(app.notice, "Viewing baseline capture");
    press(app, "b");
    EXPECT_FALSE(app.model.baseline());
    EXPECT_EQ(&session_facts(app.model), current) << "the current side's lists, kept while the baseline was viewed";
    press(app, "b");
    EXPECT_EQ(&session_facts(app.model), &baseline);
}

// A session without a baseline capture has no other side to make, and b says so.
TEST(SideSwitchTest, NoOtherSideIsMadeWithoutABaselineCapture) {
    TempDir dir;
    const std::string path = dir.file("session.json");
    json doc = sample();
    doc.erase("baseline");
    write_text(path, doc.dump());
    SessionLoader loader(path);
    loader.request(CaptureSide::Current);
    auto loaded = wait_take(loader);
    ASSERT_TRUE(loaded && *loaded);
    TerminalApp app(std::move(*loaded).value(), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(app.model.kept_side->wanted()) << "nothing made, nothing given up";
    press(app, "b");
    EXPECT_FALSE(app.model.baseline());
    EXPECT_EQ(app.notice, "No baseline capture in this session; b switches sides only when one is supplied");
}

}  // namespace
}  // namespace qv
