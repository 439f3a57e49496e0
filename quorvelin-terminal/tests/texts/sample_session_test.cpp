// Every view and every row of the shipped sample session, and of the same session with
// terminal control sequences planted in its texts, gives a text fit for the screen.
#include "app/actions.hpp"
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixture.hpp"
#include "model/session.hpp"
#include "texts/inspector.hpp"
#include "texts/problems.hpp"
#include "texts/session_facts.hpp"
#include "app/list_models.hpp"

namespace qv {
namespace {

// The first character the screen must never receive, or an empty text.
std::string first_unsafe(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return "byte " + std::to_string(c) + " at " + std::to_string(i);
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return "C1 control at " + std::to_string(i);
        }
        if (c == 0xE2 && i + 2 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            const auto e = static_cast<unsigned char>(text[i + 2]);
            if ((d == 0x80 && e >= 0xAA && e <= 0xAE) || (d == 0x81 && e >= 0xA6 && e <= 0xA9)) {
                return "bidirectional control at " + std::to_string(i);
            }
        }
    }
    return "";
}

// The shipped sample as the program loads it: a sample that does not load fails the test
// that asked for it (and gives an empty document, which the checks then also refuse).
json shipped_sample() {
    const char* root = std::getenv("QV_SOURCE_DIR");
    if (!root) {
        ADD_FAILURE() << "QV_SOURCE_DIR names no source tree, so the shipped sample cannot be read";
        return json();
    }
    auto loaded = load_session(std::string(root) + "/quorvelin-terminal/samples/session.json");
    if (!loaded) {
        ADD_FAILURE() << "the shipped sample does not load: " << loaded.error().display_text();
        return json();
    }
    return std::move(loaded).value();
}

// Words the texts branch on stay as they are, so that the same branches run.
bool keeps_words(const std::string& key) {
    for (const char* k : {"schema", "kind", "direction", "method", "state", "severity", "status", "detector", "side",
                          "basis", "id", "entity_id", "selection", "retained_id"}) {
        if (key == k) return true;
    }
    return false;
}

void plant(json& v, const std::string& key) {
    const std::string hostile = "\x1b]52;c;AAAA\x07\r\x1b[2J\xC2\x9B\xE2\x80\xAE\xE2\x81\xA6";
    if (v.is_string()) {
        if (!keeps_words(key)) v = v.get<std::string>() + hostile;
    } else if (v.is_array()) {
        for (auto& e : v) plant(e, key);
    } else if (v.is_object()) {
        json out = json::object();
        for (auto& [k, e] : v.items()) {
            json copy = e;
            plant(copy, k);
            out[k] = std::move(copy);
        }
        v = std::move(out);
    }
}

void check_every_text(const json& session) {
    for (bool baseline : {false, true}) {
        for (std::size_t v = 0; v < kViewCount; ++v) {
            auto app = testing::make_app(session, *view_from_index(v), baseline);
            build_list_models(app);
            for (std::size_t i = 0; i <= app.rows.size(); ++i) {
                app.selected = i;
                select_result_sync(app);
                for (bool raw : {false, true}) {
                    app.raw_evidence = raw;
                    const std::string text = inspector_text(app);
                    EXPECT_EQ(first_unsafe(text), "") << "view " << v << " row " << i << " raw " << raw
                                                      << " baseline " << baseline;
                }
            }
        }
    }
}

TEST(SampleSession, EveryViewAndRowIsScreenSafe) {
    const json sample = shipped_sample();
    ASSERT_TRUE(sample.is_object());
    check_every_text(sample);
}

TEST(SampleSession, PlantedControlSequencesNeverReachTheText) {
    json s = shipped_sample();
    ASSERT_TRUE(s.is_object());
    plant(s, "");
    s["problems"]["findings"].push_back(json::parse(R"({"id":"problem:x\u001b","title":"t\u009b","severity":"error",
        "detail":{"publisher_profile":{"rel\u001bx":"a"}}})"));
    check_every_text(s);
    json t = testing::sample();
    plant(t, "");
    check_every_text(t);
}

TEST(SampleSession, HealthCountsMatchTheProblemList) {
    const json sample = shipped_sample();
    ASSERT_TRUE(sample.is_object());
    const auto app = testing::make_app(sample);
    const auto& problems = problem_refs(app);
    const ProblemCounts c = count_problems_by_severity(app);
    std::size_t errors = 0;
    for (const auto& p : problems) errors += p->value("severity", "") == "error";
    EXPECT_EQ(c.error, errors);
    EXPECT_FALSE(problems.empty());
}

}  // namespace
}  // namespace qv
