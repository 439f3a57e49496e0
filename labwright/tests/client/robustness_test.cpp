// The client under conditions that a plain exchange does not reach: signals arriving during
// a blocking call, a service that accepts no more connections, request texts that are not
// UTF-8, and the scripted service run as a program of its own.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "client/job_operations.hpp"
#include "client/review_operations.hpp"
#include "client_test_util.hpp"
#include "fixtures.hpp"

namespace lw::test {
namespace {

void ignore_signal(int) {}

using Robustness = ServiceTest;

TEST_F(Robustness, SignalsDuringSendAndReceiveAreRidden) {
    // Without SA_RESTART an interrupted recv returns EINTR, which the client must repeat.
    struct sigaction action {};
    action.sa_handler = ignore_signal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    svc.answer("job.get", delayed_ok(fixtures::job(), std::chrono::milliseconds(400)));
    const pthread_t caller = ::pthread_self();
    std::thread interrupter([caller] {
        for (int i = 0; i < 6; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::pthread_kill(caller, SIGUSR1);
        }
    });
    auto job = get_job(client, "0a1b");
    interrupter.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(outcome(job), "ok");
}

TEST(RobustnessStandalone, ConnectingToAFullListenQueueIsBounded) {
    ScriptedService svc;  // only for its private directory
    std::string path = svc.dir() + "/busy.sock";
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::chmod(path.c_str(), 0600);
    ASSERT_EQ(::listen(listener, 0), 0);
    // Fill the queue: it holds one connection more than its backlog, and nobody accepts.
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    ServiceClient client(path, "slice");
    auto start = std::chrono::steady_clock::now();
    auto r = open_workspace(client);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome(r), "would_block: Resource temporarily unavailable (os error 11)");
    EXPECT_LT(waited, std::chrono::seconds(6));
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

TEST_F(Robustness, RequestTextThatIsNoUtf8IsNotSent) {
    auto r = propose_edit(client, "proposal-00112233445566778899aabbccddeeff", candidate_from_json(fixtures::candidate()).value(),
                          "bad \xff byte");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::other);
    EXPECT_FALSE(r.error().is_refusal());
    ASSERT_TRUE(svc.wait_idle());
    for (const auto& seen : svc.connections()) EXPECT_EQ(seen.received, "");
}

TEST_F(Robustness, ConcurrentCallsEachHaveTheirOwnConnection) {
    svc.answer("job.get", Reply::ok(fixtures::job()));
    std::vector<std::thread> workers;
    std::atomic<int> good{0};
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&] {
            if (get_job(client, "0a1b").ok()) ++good;
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(good.load(), 8);
    EXPECT_EQ(svc.connection_count(), 8u);
}

// The program that tests of a whole labwright start: script file in, socket path out,
// one log line per request, gone on SIGTERM.
TEST(ScriptedServiceProgram, AnswersFromItsScriptAndLogs) {
    // The program is built beside this test's own folder.
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    std::string program(self, static_cast<std::size_t>(n));
    program = program.substr(0, program.rfind('/'));
    program = program.substr(0, program.rfind('/')) + "/support/lw-scripted-service";
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << program;
    ScriptedService scratch;  // a private directory for the files
    const std::string script = scratch.dir() + "/script.json", log = scratch.dir() + "/log.jsonl";
    std::ofstream(script) << R"({"job.get":[{"fault":"lost"},{"result":)" << fixtures::job().dump() << "}]}";

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], 1);
        ::execl(program.c_str(), program.c_str(), "--fixtures", "--script", script.c_str(), "--log", log.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string printed;
    char c;
    while (std::count(printed.begin(), printed.end(), '\n') < 2 && ::read(out[0], &c, 1) == 1) printed += c;
    ::close(out[0]);
    const std::string socket_path = printed.substr(0, printed.find('\n'));
    const std::string dir = printed.substr(printed.find('\n') + 1, printed.size() - printed.find('\n') - 2);

    ServiceClient client(socket_path, "slice");
    EXPECT_EQ(outcome(get_job(client, "0a1b")), "unexpected_eof: failed to fill whole buffer");
    EXPECT_EQ(outcome(get_job(client, "0a1b")), "ok");
    EXPECT_EQ(outcome(get_job(client, "0a1b")), "ok");
    EXPECT_EQ(outcome(open_workspace(client)), "ok");  // from the fixtures

    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(::access(dir.c_str(), F_OK), 0) << "the private directory is left behind";

    std::ifstream in(log);
    std::string line;
    int lines = 0;
    while (std::getline(in, line) && lines < 3) {
        Json entry = Json::parse(line);
        EXPECT_EQ(entry["connection"], lines + 1);
        EXPECT_EQ(entry["operation"], "job.get");
        EXPECT_EQ(entry["body"],
                  R"({"protocol_version":1,"request_id":"ui-job-get","operation":"job.get","context_id":"slice","payload":{"job_id":"0a1b"}})");
        ++lines;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_NE(line.find("workspace.open"), std::string::npos);
}

}  // namespace
}  // namespace lw::test
