// The palette's three ways to search one side of a session give the same entries: candidate by
// candidate from the model, one scan of the side's candidates, and their index. The loader
// makes the candidates and indexes of both sides, and no key makes them again.
#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "app/key_map.hpp"
#include "app/session_loader.hpp"
#include "app/session_sync.hpp"
#include "app_fixture.hpp"
#include "loader_fixture.hpp"
#include "views/palette.hpp"

namespace qv {
namespace {

using namespace qv::testing;

// Every third name becomes a node and the others topics, so the searches must handle mixed kinds.
// The parameter's name would match queries such as xx and /a, so a search that wrongly took it in
// would differ from the others.
json topics(const std::vector<std::string>& names) {
    json out = json::array();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string kind = i % 3 == 2 ? "node" : "topic";
        out.push_back({{"id", kind + ":" + names[i]}, {"kind", kind}, {"name", names[i]}});
    }
    out.push_back({{"id", "param:/x"}, {"kind", "parameter"}, {"name", "/xx/a"}});  // never a candidate
    return out;
}

// A session whose two sides hold these names, with problems and TF frames beside them.
json two_sides(const std::vector<std::string>& current, const std::vector<std::string>& baseline) {
    // The two sides get different names and frames, so a search of the wrong side gives visibly
    // different entries. Frames such as `xx_link` and the problem titles match some of the same
    // queries as the names, which tests the order between kinds as well.
    json doc = sample();
    doc["entities"] = topics(current);
    doc["baseline_entities"] = topics(baseline);
    doc["current"]["tf"] = json::parse(R"({"frames":["map","a_link","xx_link"],"roots":["map"],
        "edges":[{"parent":"map","child":"a_link"},{"parent":"map","child":"xx_link"}]})");
    doc["baseline"] = json::parse(R"({"tf":{"frames":["odom","b/a_frame"],"roots":["odom"],
        "edges":[{"parent":"odom","child":"b/a_frame"}]}})");
    doc["problems"] = json::parse(R"({"findings":[{"id":"p1","severity":"error","title":"Rate of /big10_x low"},
        {"id":"p2","severity":"warning","title":"ab on /a"}]})");
    return doc;
}

// 70 characters shared by every name of `deep`. A query cut to 64 lies wholly inside them and
// matches all the names, while one that adds /t1 is told apart only behind them.
const std::string kNamespace = "/" + std::string(69, 'n');

// Twelve names, from 10 to 21, each ending in about two thousand x. A query such as xx matches at
// almost every position of that tail, yet the name must still be one entry.
std::vector<std::string> repeated(const std::string& prefix) {
    std::vector<std::string> names;
    for (int i = 10; i < 22; ++i) names.push_back(prefix + std::to_string(i) + "_" + std::string(2000 + i, 'x'));
    return names;
}

// The number after the part repeats every 23 names: i = 24 gives t1_24, as i = 1 gives t1_1. So
// t1_ matches 13 of the 300, and t1 also those from t10 to t19.
std::vector<std::string> deep(const std::string& part) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back(kNamespace + "/" + part + std::to_string(i % 23) + "_" + std::to_string(i));
    return names;
}

// A fixed seed and plain remainders give the same names with every standard library, which a
// distribution class would not promise. Each name has one to ten pieces from a tiny alphabet, so
// overlaps and repeated names are common; ü brings in a two-byte character and A a capital.
std::vector<std::string> random_names(unsigned seed) {
    std::mt19937 rng(seed);
    const std::vector<std::string> pieces = {"/", "a", "b", "ab", "x", "ü", "A", "_", "/a", "ba"};
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string n;
        for (int k = static_cast<int>(rng() % 10); k >= 0; --k) n += pieces[rng() % pieces.size()];
        names.push_back(n);
    }
    return names;
}

enum class Search { Model, Scan, Index };

// Which search runs is decided by what the model holds: no `PaletteSearches` means the model
// itself is searched, candidates alone mean a scan, and an index is used once it is there.
TerminalApp app_searching(const json& doc, Search search) {
    TerminalApp app = make_app(doc);
    if (search == Search::Model) return app;
    app.model.palette = std::make_shared<PaletteSearches>();
    if (search == Search::Index) {
        const PaletteSource source = palette_source(app.model);
        // Each call does one step of the work and returns false when nothing is left, so the loop
        // body stays empty.
        while (make_palette_step(source, *app.model.palette, app.model.side)) {
        }
        return app;
    }
    // Both sides are filled because the test switches sides later, and nothing would make the
    // missing candidates then.
    for (const CaptureSide side : {CaptureSide::Current, CaptureSide::Baseline}) {
        PaletteSide s;
        s.candidates = std::make_shared<const PaletteSideCandidates>(make_palette_candidates(palette_source(app.model), side));
        app.model.palette->set(side, std::move(s));
    }
    return app;
}

TEST(PaletteSearchTest, TheModelTheScanAndTheIndexGiveTheSameEntries) {
    struct Case {
        const char* what;
        json doc;
        std::vector<std::string> queries;
    };
    const std::vector<Case> cases = {
        {"repeated names", two_sides(repeated("/big"), repeated("/old")),
         {"x", "xx", "xxx", "_x", "/big1", "/old2", "1_x", std::string(90, 'x'), "link", "a", "low"}},
        {"past the sorted depth", two_sides(deep("t"), deep("u")),
         {kNamespace + "/t1", kNamespace + "/t1_", kNamespace + "/u22_2", kNamespace.substr(0, 64), kNamespace + "/",
          "t1_", "a_"}},
        {"random names", two_sides(random_names(3), random_names(4)), {"a", "b", "/", "ab", "ba", "/a", "aü", "x", "_a", "abab", "A/B"}},
    };
    for (const Case& c : cases) {
        TerminalApp model = app_searching(c.doc, Search::Model);
        TerminalApp scan = app_searching(c.doc, Search::Scan);
        TerminalApp index = app_searching(c.doc, Search::Index);
        for (const bool baseline : {false, true}) {
            // The side is switched in place on the same three apps, so the searches made at the
            // start must also serve the baseline. Results from the model are the reference for the
            // other two.
            for (TerminalApp* app : {&model, &scan, &index})
                if (app->model.baseline() != baseline) build_baseline_model(app->model, baseline);
            for (const std::string& q : c.queries) {
                SCOPED_TRACE(std::string(c.what) + (baseline ? " baseline: " : ": ") + q.substr(0, 80));
                const std::vector<PaletteEntry> expected = palette_entries(model, q);
                EXPECT_EQ(palette_entries(scan, q), expected);
                EXPECT_EQ(palette_entries(index, q), expected);
            }
        }
    }
}

// The loader hands the model over with both sides' candidates, then makes their indexes; switching sides keeps them, and a palette key then searches them.
TEST(PaletteSearchTest, TheLoaderMakesBothSidesAndSideSwitchesKeepThem) {
    TempDir dir;
    const std::string path = dir.file("session.json");
    write_text(path, two_sides(repeated("/big"), deep("u")).dump());
    SessionLoader loader(path);
    loader.request(CaptureSide::Current);
    auto loaded = wait_take(loader);
    ASSERT_TRUE(loaded && *loaded);
    TerminalApp app(std::move(*loaded).value(), std::nullopt);
    ASSERT_TRUE(app.model.palette);
    EXPECT_TRUE(app.model.palette->side(CaptureSide::Current).candidates) << "made before the model was handed over";
    EXPECT_TRUE(app.model.palette->side(CaptureSide::Baseline).candidates) << "made before the model was handed over";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The indexes are made after the model is handed over, so they have to be waited for. Only the
    // baseline's is watched, which relies on the current side's being ready by then.
    while (!app.model.palette->side(CaptureSide::Baseline).index && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const PaletteSide current = app.model.palette->side(CaptureSide::Current);
    const PaletteSide baseline = app.model.palette->side(CaptureSide::Baseline);
    ASSERT_TRUE(current.index && baseline.index);
    EXPECT_FALSE(current.index_left_out || baseline.index_left_out);

    // b goes to the baseline, where the palette is opened, typed in and closed; the second b
    // returns to the current side for another search. Esc is a key code and not a character, so
    // its value in the list only marks its place.
    for (const char32_t key : {U'b', U':', U'u', U'\x1b', U'b', U':', U'x'}) {
        term::KeyEvent ev{term::KeyCode::Char, key};
        if (key == U'\x1b') ev = term::KeyEvent{term::KeyCode::Esc, 0};
        handle_key(app, ev);
    }
    EXPECT_EQ(app.model.palette->side(CaptureSide::Current).index, current.index);
    EXPECT_EQ(app.model.palette->side(CaptureSide::Baseline).index, baseline.index);
    const std::vector<PaletteEntry> entries = palette_entries(app, "/big1");
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(entries.front().label == repeated("/big").front()) << "the current side's, searched again";
}

// An index that would not fit in the address space left is left out, and the palette says the
// side is searched without it.
TEST(PaletteSearchTest, AnIndexThatDoesNotFitIsLeftOutWithANote) {
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    // Without a limit a mebibyte must fit. If the test already runs under one, the answer depends
    // on how much is in use, so it is not checked.
    EXPECT_TRUE(fits_in_address_space(std::size_t{1} << 20) || before.rlim_cur != RLIM_INFINITY);
    struct rlimit tight = before;
    // A soft limit may not exceed the hard one, hence the minimum. At 64 TiB the 1 MiB request
    // fits and the 128 TiB one cannot.
    tight.rlim_cur = std::min<rlim_t>(before.rlim_max, rlim_t{64} << 40);  // far more than is held
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    // The answers are stored and checked only after the old limit is back, so the test framework
    // does not run under the tight one and a failed check cannot leave it in place.
    const bool small_fits = fits_in_address_space(std::size_t{1} << 20);
    const bool huge_fits = fits_in_address_space(std::size_t{128} << 40);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_TRUE(small_fits);
    EXPECT_FALSE(huge_fits);

    TerminalApp app = make_app(two_sides(repeated("/big"), repeated("/old")));
    app.model.palette = std::make_shared<PaletteSearches>();
    // No note while neither side has been set: an index that is merely not there yet is not the
    // same as one left out.
    EXPECT_EQ(palette_search_note(app), "");
    PaletteSide side;
    side.candidates = std::make_shared<const PaletteSideCandidates>(make_palette_candidates(palette_source(app.model), app.model.side));
    side.index_left_out = true;
    app.model.palette->set(CaptureSide::Current, side);
    EXPECT_EQ(palette_search_note(app), kPaletteWithoutIndexNote);
    // The candidates are still there, so the side is scanned and all twelve places are filled;
    // leaving out the index costs speed, not entries.
    EXPECT_EQ(palette_entries(app, "xx").size(), 12u);
}

}  // namespace
}  // namespace qv
