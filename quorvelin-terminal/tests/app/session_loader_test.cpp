// The loader thread: only the newest request is handed over, and a file that cannot be
// loaded, for want of memory too, is a rejected reload that keeps the capture on screen.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/actions.hpp"
#include "app/session_loader.hpp"
#include "app/session_sync.hpp"
#include "app_fixture.hpp"
#include "loader_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

std::string notice_of(const SessionModel& m) { return json_at(m.session, "notice").get<std::string>(); }

json with_notice(const std::string& notice) {
    json doc = sample();
    doc["notice"] = notice;
    return doc;
}

TEST(SessionLoaderTest, HandsOverOnlyTheNewestRequest) {
    TempDir dir;
    const std::string path = dir.file("session.json");
    write_text(path, with_notice("first").dump());
    SessionLoader loader(path);
    EXPECT_FALSE(loader.loading());
    EXPECT_FALSE(loader.take());
    loader.request(CaptureSide::Current);
    EXPECT_TRUE(loader.loading());
    auto first = wait_take(loader);
    ASSERT_TRUE(first && *first);
    EXPECT_EQ(notice_of(first->value()), "first");
    EXPECT_FALSE(loader.loading());

    for (int i = 0; i < 5; ++i) {
        write_text(path, with_notice("change " + std::to_string(i)).dump());
        loader.request(CaptureSide::Baseline);
    }
    auto last = wait_take(loader);
    ASSERT_TRUE(last && *last);
    EXPECT_EQ(notice_of(last->value()), "change 4");
    EXPECT_TRUE(last->value().baseline());
    // The overtaken loads never come.
    struct pollfd fd {loader.ready_fd(), POLLIN, 0};
    ::poll(&fd, 1, 300);
    EXPECT_FALSE(loader.take());
    EXPECT_FALSE(loader.loading());
    loader.retire(std::move(first->value()));
    loader.retire(std::move(last->value()));
}

TEST(SessionLoaderTest, RefusedFileIsARejectedReloadThatKeepsTheCapture) {
    TempDir dir;
    const std::string path = dir.file("session.json");
    TerminalApp app = make_app(sample(), ViewId::Topics);
    rebuild_rows(app);
    const std::size_t rows = app.rows.size();
    write_text(path, "{not json");
    SessionLoader loader(path);
    loader.request(CaptureSide::Current);
    auto loaded = wait_take(loader);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(reload_session(app, std::move(*loaded)));
    EXPECT_EQ(app.notice.rfind("Refresh rejected; retaining previous capture: ", 0), 0u) << app.notice;
    EXPECT_EQ(app.rows.size(), rows);
    EXPECT_TRUE(find_entity(app.model, "topic:/scan"));
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define QV_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define QV_UNDER_SANITIZER 1
#endif
#endif

#ifndef QV_UNDER_SANITIZER
std::uint64_t vm_size() {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    std::uint64_t kib = 0;
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmSize: %lu kB", &kib) == 1) break;
    if (f) std::fclose(f);
    return kib << 10;
}
#endif

// A valid session of millions of empty objects takes some thirty times its size to hold:
// under an address-space limit the reload runs out of memory, and must be refused like a
// bad file instead of ending the program; the next good file loads again.
TEST(SessionLoaderTest, OutOfMemoryIsARejectedReload) {
#ifdef QV_UNDER_SANITIZER
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#else
    TempDir dir;
    const std::string path = dir.file("session.json");
    std::string big = R"({"schema":"quorvelin.terminal-session/1","x":[{})";
    big.reserve(12u << 20);
    while (big.size() < (12u << 20)) big += ",{}";
    big += "]}";
    write_text(path, big);
    big = std::string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TerminalApp app = make_app(sample(), ViewId::Topics);
        rebuild_rows(app);
        const std::size_t rows = app.rows.size();
        SessionLoader loader(path);
        struct rlimit old {};
        ::getrlimit(RLIMIT_AS, &old);
        struct rlimit lim = old;
        lim.rlim_cur = vm_size() + (192u << 20);
        ::setrlimit(RLIMIT_AS, &lim);
        loader.request(CaptureSide::Current);
        auto loaded = wait_take(loader);
        if (!loaded) ::_exit(2);
        if (reload_session(app, std::move(*loaded))) ::_exit(3);
        if (app.notice != "Refresh rejected; retaining previous capture: Session must fit in the memory available")
            ::_exit(4);
        if (app.rows.size() != rows || !find_entity(app.model, "topic:/scan")) ::_exit(5);
        ::setrlimit(RLIMIT_AS, &old);
        write_text(path, sample().dump());
        loader.request(CaptureSide::Current);
        loaded = wait_take(loader);
        if (!loaded || !reload_session(app, std::move(*loaded))) ::_exit(6);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the load ended the process (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// A session of `entities` topics, some megabytes of text.
std::string many_topics(std::size_t entities) {
    json doc = sample();
    for (std::size_t i = 0; i < entities; ++i) {
        const std::string name = "/t_" + std::to_string(i);
        doc["entities"].push_back({{"id", "topic:" + name}, {"kind", "topic"}, {"name", name},
                                   {"details", {{"publisher_count", 1}, {"subscriber_count", 1}}}});
    }
    return doc.dump();
}

// After the memory test, whose limit the heap this one leaves behind would widen.
// A load given up: refused with its own text, whether the stop came before it or during its
// parse, and a loader destroyed while it builds does not wait for the build.
TEST(SessionLoaderTest, StoppedLoadIsGivenUpWithoutWaitingForIt) {
    TempDir dir;
    const std::string path = dir.file("session.json");
    write_text(path, many_topics(150000));
    LoadStop stop{true};
    Result<SessionModel> stopped = load_prepared_model(path, CaptureSide::Current, &stop);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message, kLoadStoppedMessage);

    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    ASSERT_TRUE(load_prepared_model(path, CaptureSide::Current));
    const auto whole = clock::now() - t0;
    std::chrono::steady_clock::duration given_up{};
    {
        auto loader = std::make_unique<SessionLoader>(path);
        loader->request(CaptureSide::Current);
        std::this_thread::sleep_for(whole / 10);
        const auto t1 = clock::now();
        loader.reset();
        given_up = clock::now() - t1;
    }
    EXPECT_LT(given_up, whole / 2) << "the destructor waited for the load";
}

}  // namespace
}  // namespace qv
