// A key whose work runs out of memory is refused whole: the program goes on with the state it
// had before the key and says why. As under a tight address-space limit, the large blocks a
// key asks for on a large session are the ones refused.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "app/event_loop.hpp"
#include "app/key_map.hpp"
#include "app/session_sync.hpp"
#include "app_fixture.hpp"
#include "views/palette.hpp"

namespace {

// While set, every allocation of at least this many bytes fails.
std::atomic<std::size_t> g_refused_from{0};

}  // namespace

void* operator new(std::size_t size) {
    const std::size_t bound = g_refused_from.load(std::memory_order_relaxed);
    if (bound != 0 && size >= bound) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

namespace qv {
namespace {

using namespace qv::testing;

constexpr std::size_t kLargeBlock = 64 * 1024;

// The sample with 20,000 more topics, and as many in the baseline.
json large_session() {
    json s = sample();
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "/robot/t" + std::to_string(i);
        const json topic = {{"id", "topic:" + name}, {"kind", "topic"}, {"name", name}};
        s["entities"].push_back(topic);
        s["baseline_entities"].push_back(topic);
    }
    return s;
}

std::vector<std::string> row_ids(const TerminalApp& app) {
    std::vector<std::string> ids;
    for (const NavRow& r : app.rows) ids.push_back(r.id());
    return ids;
}

// Presses `key` with large blocks refused: nothing of its work is left, the notice says why,
// the model and the rows still agree; the same key with memory enough then does its work.
template <class Done>
void refused_then_done(ViewId view, const std::vector<char32_t>& before_keys, char32_t key, Done&& done) {
    TerminalApp app = make_app(large_session(), view);
    rebuild_rows(app);
    for (char32_t k : before_keys) handle_key(app, key_char(k));
    const std::vector<std::string> rows = row_ids(app);
    const std::string filter = app.filter;
    const std::string query = app.screen.palette() ? app.screen.palette()->query : "";
    const bool baseline = app.model.baseline();

    g_refused_from.store(kLargeBlock);
    const bool go_on = run_event_work(app, [&] { return handle_key(app, key_char(key)); });
    g_refused_from.store(0);
    EXPECT_TRUE(go_on);
    EXPECT_EQ(app.notice, "Key refused: not enough memory for its work; nothing was changed");
    EXPECT_EQ(row_ids(app), rows);
    EXPECT_EQ(app.filter, filter);
    EXPECT_EQ(app.screen.palette() ? app.screen.palette()->query : "", query);
    EXPECT_EQ(app.model.baseline(), baseline);
    rebuild_rows(app);
    EXPECT_EQ(row_ids(app), rows);

    EXPECT_TRUE(run_event_work(app, [&] { return handle_key(app, key_char(key)); }));
    done(app);
}

// Without the side's candidates (no memory was there for them) the palette searches the model
// keeping only the entries it shows: with every large block refused, each character is answered
// as with memory enough, however many of the 20,000 topics match.
TEST(KeyMemoryTest, APaletteWithoutCandidatesAnswersInTheMemoryOfItsEntries) {
    for (const bool baseline : {false, true}) {
        TerminalApp app = make_app(large_session(), ViewId::Topics, baseline);
        app.model.palette = std::make_shared<PaletteSearches>();
        PaletteSide left_out;
        left_out.index_left_out = true;
        app.model.palette->set(app.model.side, left_out);
        rebuild_rows(app);
        const std::string query = "/robot/t1", again = "rob";
        std::vector<std::vector<PaletteEntry>> expected;
        for (std::size_t n = 1; n <= query.size(); ++n) expected.push_back(palette_entries(app, query.substr(0, n)));
        for (std::size_t n = 1; n <= again.size(); ++n) expected.push_back(palette_entries(app, again.substr(0, n)));
        handle_key(app, key_char(U':'));
        g_refused_from.store(kLargeBlock);
        std::vector<std::vector<PaletteEntry>> shown;
        for (const char c : query + std::string(query.size(), '\x7f') + again) {
            const term::KeyEvent key = c == '\x7f' ? key_code(term::KeyCode::Backspace) : key_char(static_cast<unsigned char>(c));
            app.notice.clear();
            EXPECT_TRUE(run_event_work(app, [&] { return handle_key(app, key); }));
            EXPECT_EQ(app.notice, "") << "no character refused";
            ASSERT_TRUE(app.screen.palette());
            if (c != '\x7f') shown.push_back(palette_entries(app, app.screen.palette()->query));
        }
        g_refused_from.store(0);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(expected.front().size(), kPaletteEntryLimit);
        EXPECT_EQ(palette_search_note(app), kPaletteWithoutIndexNote);
    }
}

TEST(KeyMemoryTest, ASideSwitchThatRunsOutOfMemoryKeepsTheSide) {
    refused_then_done(ViewId::Topics, {}, U'b', [](const TerminalApp& app) {
        EXPECT_TRUE(app.model.baseline());
        EXPECT_EQ(app.rows.size(), 20001u);
    });
}

TEST(KeyMemoryTest, AFilterKeyThatRunsOutOfMemoryIsRefused) {
    // The first character makes the texts the filter compares, for every row.
    refused_then_done(ViewId::Topics, {U'/'}, U'9', [](const TerminalApp& app) {
        EXPECT_EQ(app.filter, "9");
        ASSERT_FALSE(app.rows.empty());
        for (const NavRow& r : app.rows) EXPECT_NE(r.id().find('9'), std::string::npos) << r.id();
    });
}

// A reload whose rows cannot be made keeps the capture on screen, its rows and selection, and
// says the reload was refused.
TEST(KeyMemoryTest, AReloadThatRunsOutOfMemoryKeepsThePreviousCapture) {
    TerminalApp app = make_app(sample(), ViewId::Topics);
    rebuild_rows(app);
    ASSERT_TRUE(select_row_with_id(app, "topic:/rosout"));
    const std::vector<std::string> rows = row_ids(app);
    SessionModel next = build_entity_model(large_session());
    g_refused_from.store(kLargeBlock);
    const std::optional<SessionModel> old = reload_session(app, std::move(next));
    g_refused_from.store(0);
    EXPECT_FALSE(old.has_value());
    EXPECT_EQ(app.notice, "Refresh rejected; retaining previous capture: Session must fit in the memory available");
    EXPECT_EQ(row_ids(app), rows);
    EXPECT_EQ(app.selected_id, "topic:/rosout");
    EXPECT_EQ(app.model.entities.size(), sample()["entities"].size());
}

}  // namespace
}  // namespace qv
