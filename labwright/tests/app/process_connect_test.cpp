// The whole labwright program against the scripted service: a read-only window connects at
// once, so the requests that one start sends can be checked without pressing keys. The
// program is found beside this test program's build folder; without it the tests are skipped.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "workflow/workflow_test_util.hpp"

namespace lw {
namespace {

using test::Reply;
using namespace std::chrono_literals;
namespace fx = test::fixtures;

std::string labwright_path() { return std::filesystem::exists(LW_PROGRAM) ? std::string(LW_PROGRAM) : std::string(); }

// One labwright process on the offscreen platform, ended (SIGTERM, then SIGKILL) with the test.
class Program {
public:
    Program(const std::string& path, const std::map<std::string, std::string>& env) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            for (const char* name : {"QUORVELIN_READONLY_INSPECT", "QUORVELIN_INSPECT_JOB_ID", "QUORVELIN_INSPECT_PANE",
                                     "QUORVELIN_INSPECT_ARTIFACT", "QUORVELIN_INSPECT_ARM_INDEX", "XDG_RUNTIME_DIR"})
                ::unsetenv(name);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Program() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 40; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(50ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    pid_t pid_ = -1;
};

class ProcessConnect : public ::testing::Test {
protected:
    test::ScriptedService svc;
    test::TempDir cache;
    std::string program = labwright_path();

    void SetUp() override {
        if (program.empty()) GTEST_SKIP() << "labwright is not built";
        fx::answer_everything(svc);
        svc.answer("job.get", Reply::ok(fx::job("0a1b", "succeeded")));
    }

    std::map<std::string, std::string> env(std::map<std::string, std::string> more) {
        more["QUORVELIN_SOCKET"] = svc.socket_path();
        more["XDG_CACHE_HOME"] = cache.path();
        more["QUORVELIN_READONLY_INSPECT"] = "1";
        return more;
    }

    // Waits until at least `count` requests arrived, then a little longer for any stragglers.
    std::vector<std::string> requests_after_start(std::size_t count) {
        for (int i = 0; i < 200 && svc.requests().size() < count; ++i) std::this_thread::sleep_for(50ms);
        std::this_thread::sleep_for(700ms);
        return test::operations(svc);
    }
};

const std::vector<std::string> connect_road{"workspace.open", "evidence.list", "job.list", "evidence.list"};

std::string job_of(const test::ReceivedRequest& r) {
    const auto payload = r.value.find("payload");
    if (payload == r.value.end() || !payload->contains("job_id")) return {};
    return (*payload)["job_id"].get<std::string>();
}

// The road, and besides it only the home screen's load of the newest scene run of the runs
// page (which the UI thread starts once the page is in, so it may come before the road's end).
void expect_road_then_scene_run(const test::ScriptedService& svc) {
    std::vector<std::string> road, others;
    for (const auto& r : svc.requests()) {
        if (r.operation == "job.get" && job_of(r) == fx::paired_job_id) others.push_back(r.operation);
        else road.push_back(r.operation);
    }
    EXPECT_EQ(road, connect_road);
    EXPECT_EQ(others, std::vector<std::string>{"job.get"});
}

TEST_F(ProcessConnect, ReadOnlyWindowConnectsAtOnceInTheRoadsOrder) {
    Program p(program, env({}));
    requests_after_start(5);
    expect_road_then_scene_run(svc);
    const auto r = svc.requests();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[1].value["payload"], (Json{{"offset", 0}, {"limit", 20}}));
}

TEST_F(ProcessConnect, InspectedJobIsFollowed) {
    Program p(program, env({{"QUORVELIN_INSPECT_JOB_ID", "0a1b"}}));
    ASSERT_GE(requests_after_start(6).size(), 6u);
    // The road, then the followed job is read and subscribed to (the home screen may load its
    // scene run in between).
    std::vector<std::string> road, followed;
    for (const auto& r : svc.requests()) {
        if (job_of(r).empty()) road.push_back(r.operation);
        if (job_of(r) == "0a1b") followed.push_back(r.operation);
    }
    ASSERT_GE(road.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(road.begin(), road.begin() + 4), connect_road);
    ASSERT_GE(followed.size(), 2u);
    EXPECT_EQ(followed[0], "job.get");
    EXPECT_EQ(followed[1], "job.subscribe");
}

TEST_F(ProcessConnect, NonHexInspectionIdIsRefusedAndNothingIsFollowed) {
    Program p(program, env({{"QUORVELIN_INSPECT_JOB_ID", "not-hex"}}));
    requests_after_start(5);
    expect_road_then_scene_run(svc);
}

TEST_F(ProcessConnect, DiagnosticPaneReadsTheRetainedDiagnostic) {
    Program p(program, env({{"QUORVELIN_INSPECT_PANE", "diagnostic"}}));
    const auto ops = requests_after_start(5);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "diagnostic.summary"), 1) << ::testing::PrintToString(ops);
    EXPECT_EQ(ops.front(), "workspace.open");
}

}  // namespace
}  // namespace lw
