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

TEST(KeyMemoryTest, APaletteKeyThatRunsOutOfMemoryIsRefused) {
    refused_then_done(ViewId::Topics, {U':'}, U't', [](const TerminalApp& app) {
        ASSERT_TRUE(app.screen.palette());
        EXPECT_EQ(app.screen.palette()->query, "t");
    });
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
