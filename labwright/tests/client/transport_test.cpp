// The socket and peer checks, frames and the faults of a misbehaving service, end to end
// over a real Unix socket.
#include <chrono>
#include <csignal>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "client/service_client.hpp"
#include "client_test_util.hpp"
#include "fixtures.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/os_error.hpp"
#include "protocol/transport.hpp"

namespace lw::test {
namespace {

// Drives round_trip against a scripted service and checks which failures stop a call before
// connecting, which after connecting but before sending, and which while reading the answer. Tests
// arrange a socket file or a scripted reply, send the request built here, and compare the outcome
// as one "kind: text" string; the service's connection and request records then prove how far the
// call got. Answers must be scripted before the call that uses them. Some tests need root, and two
// fork a child to get a peer or a caller in a state that threads cannot provide.
Json job_get_request(const std::string& job_id = "j7") {
    Json payload = Json::object();
    payload["job_id"] = job_id;
    return build_request("ui-job-get", "job.get", std::string("slice"), payload);
}

// ---- socket path from the environment -------------------------------------------------------

TEST(ServiceSocketPath, FromEnvironment) {
    struct Case {
        std::optional<std::string> socket, runtime, expected;
    };
    // The socket variable is taken as it stands, even when empty. Otherwise
    // "quorvelin/service.sock" is joined to the runtime directory: a trailing slash is not
    // doubled, and an empty directory gives a relative path. With both unset there is no path.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"", "/run/user/1000", ""},  // set but empty still wins
        {"/tmp/x/service.sock", "/run/user/1000", "/tmp/x/service.sock"},
        {std::nullopt, "/run/user/1000", "/run/user/1000/quorvelin/service.sock"},
        {std::nullopt, "/run/user/1000/", "/run/user/1000/quorvelin/service.sock"},
        {std::nullopt, "", "quorvelin/service.sock"},
    };
    for (const auto& c : cases) {
        EnvGuard env;
        env.set("QUORVELIN_SOCKET", c.socket);
        env.set("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(service_socket_path(), c.expected) << c.socket.value_or("(unset)") << " / " << c.runtime.value_or("(unset)");
    }
}

TEST(ServiceSocketPath, RuntimeDirLayoutReachesTheService) {
    // This layout puts the socket where the client looks below XDG_RUNTIME_DIR, so the path found
    // from the environment must match the one the service bound.
    ScriptedService svc({.runtime_dir_layout = true});
    svc.answer("job.get", Reply::ok(fixtures::job()));
    EnvGuard env;
    env.set("QUORVELIN_SOCKET", std::nullopt);
    env.set("XDG_RUNTIME_DIR", svc.dir());
    auto path = service_socket_path();
    ASSERT_TRUE(path);
    EXPECT_EQ(outcome(round_trip(*path, job_get_request())), "ok");
}

// ---- socket checks ------------------------------------------------------------------------------

using SocketChecks = ServiceTest;

TEST_F(SocketChecks, PrivateModesPass) {
    svc.answer("job.get", Reply::ok(fixtures::job()));
    // Only group and other bits matter; the owner's execute bit in 0700 does no harm.
    for (mode_t mode : {0600, 0700}) {
        ASSERT_EQ(::chmod(svc.socket_path().c_str(), mode), 0);
        EXPECT_EQ(outcome(round_trip(svc.socket_path(), job_get_request())), "ok") << mode;
    }
}

TEST_F(SocketChecks, UnsafeSocketsAreRefusedWithoutConnecting) {
    struct Case {
        const char* name;
        std::function<std::string()> arrange;  // returns the path to try
    };
    const std::string& sock = svc.socket_path();
    // Rows after the mode cases first restore 0600, so that the link or the owner is the only
    // thing wrong. They run in this order on one shared socket file.
    const Case cases[] = {
        {"group bits 0660", [&] { ::chmod(sock.c_str(), 0660); return sock; }},
        {"0755", [&] { ::chmod(sock.c_str(), 0755); return sock; }},
        {"0666", [&] { ::chmod(sock.c_str(), 0666); return sock; }},
        {"symlink to a good socket",
         [&] {
             ::chmod(sock.c_str(), 0600);
             // The target would pass by itself, so the refusal shows that the link is examined and
             // not followed.
             std::string link = svc.dir() + "/link.sock";
             ::symlink(sock.c_str(), link.c_str());
             return link;
         }},
        {"another owner",
         [&] {
             ::chmod(sock.c_str(), 0600);
             ::chown(sock.c_str(), 65534, static_cast<gid_t>(-1));
             return sock;
         }},
        {"not a socket",
         [&] {
             // Mode 0600 and the right owner leave the file type as the only reason for refusal.
             std::string file = svc.dir() + "/plain";
             ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
             return file;
         }},
    };
    // Changing a file's owner needs root, and it also makes root the expected owner. The loop
    // hands the socket back to uid 0 after each case; a group of -1 leaves the group unchanged.
    ASSERT_EQ(::geteuid(), 0u) << "the owner case needs root";
    for (const auto& c : cases) {
        std::string path = c.arrange();
        EXPECT_EQ(outcome(round_trip(path, job_get_request())), "permission_denied: unsafe service socket") << c.name;
        ::chown(sock.c_str(), 0, static_cast<gid_t>(-1));
    }
    // Counted once after the loop: not one of the cases got as far as a connection.
    EXPECT_EQ(svc.connection_count(), 0u);
}

TEST_F(SocketChecks, MissingPathsKeepTheSystemError) {
    // A missing file, a missing directory and an empty path give ENOENT, which must not be folded
    // into the "unsafe service socket" refusal.
    EXPECT_EQ(outcome(round_trip(svc.dir() + "/absent.sock", job_get_request())),
              "not_found: No such file or directory (os error 2)");
    EXPECT_EQ(outcome(round_trip(svc.dir() + "/absent/service.sock", job_get_request())),
              "not_found: No such file or directory (os error 2)");
    EXPECT_EQ(outcome(round_trip("", job_get_request())), "not_found: No such file or directory (os error 2)");
}

TEST_F(SocketChecks, SocketPathsOf108BytesAreTooLong) {
    svc.answer("job.get", Reply::ok(fixtures::job()));
    // A socket can only be bound at a short path; moving it keeps it reachable under the long one.
    auto path_of_length = [&](std::size_t length) {
        std::string dir = svc.dir() + "/";
        // Leaves room for "/s": with a 20-byte dir and length 107, fill is 85 and 20 + 85 + 2 =
        // 107. The private directory must be short, since the unsigned subtraction would wrap
        // otherwise.
        const std::size_t fill = length - dir.size() - std::string("/s").size();
        dir += std::string(fill, 'd');
        ::mkdir(dir.c_str(), 0700);
        return dir + "/s";
    };
    // sun_path holds 108 bytes on Linux including the closing NUL, so 107 is the longest path that
    // fits.
    std::string ok_path = path_of_length(107);
    ASSERT_EQ(ok_path.size(), 107u);
    ASSERT_EQ(::rename(svc.socket_path().c_str(), ok_path.c_str()), 0);
    EXPECT_EQ(outcome(round_trip(ok_path, job_get_request())), "ok");
    EXPECT_EQ(svc.connection_count(), 1u);

    std::string long_path = path_of_length(108);
    ASSERT_EQ(long_path.size(), 108u);
    ASSERT_EQ(::rename(ok_path.c_str(), long_path.c_str()), 0);
    EXPECT_EQ(outcome(round_trip(long_path, job_get_request())), "invalid_input: path must be shorter than SUN_LEN");
    // Still the one connection from the 107-byte path: the long path was refused without
    // connecting.
    EXPECT_EQ(svc.connection_count(), 1u);
}

TEST(SocketChecksStandalone, NothingListening) {
    ScriptedService svc;  // only for its private directory
    std::string path = svc.dir() + "/dead.sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    // bind() creates the file and closing the descriptor does not remove it. The file therefore
    // passes the checks on owner and mode, and the failure comes from connect().
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::chmod(path.c_str(), 0600);
    ::close(fd);
    EXPECT_EQ(outcome(round_trip(path, job_get_request())), "connection_refused: Connection refused (os error 111)");
}

// A listener whose process gave up root after bind and chmod and before listen(): the socket
// file is ours, the peer credentials are not.
TEST(SocketChecksStandalone, PeerOfAnotherUserIsRefusedBeforeSending) {
    // Root is also the user the client expects; the child has to start as root to own the file and
    // then become someone else.
    ASSERT_EQ(::geteuid(), 0u) << "dropping privileges needs root";
    ScriptedService svc;  // only for its private directory
    std::string path = svc.dir() + "/foreign.sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    // Carries two bytes from the child: one when it is listening, then the number of request bytes
    // it received.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain system calls here: the parent has threads.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The file must be bound and its mode set while still root, so that the file checks pass.
        // The group goes before the user, because without root the group could no longer be
        // changed. listen() comes last because Linux records there the credentials that a
        // connecting client sees.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
            ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0 || ::listen(fd, 4) != 0)
            ::_exit(1);
        char ready = 'r';
        // Sent only after listen(), so the parent cannot connect too early and get a refused
        // connection instead.
        if (::write(report[1], &ready, 1) != 1) ::_exit(1);
        int conn = ::accept(fd, nullptr, nullptr);
        long total = 0;
        char buf[256];
        // Runs until the client closes its end, so bytes sent late are counted too.
        for (ssize_t n; (n = ::read(conn, buf, sizeof buf)) > 0;) total += n;
        // Capped to fit one byte: 300 is reported as 255, and a total of 256 cannot wrap round to
        // 0 and pass for silence.
        unsigned char seen = total > 255 ? 255 : static_cast<unsigned char>(total);
        if (::write(report[1], &seen, 1) != 1) ::_exit(1);
        ::_exit(0);
    }
    ::close(report[1]);
    char ready = 0;
    // The parent has closed its own write end, so a child that failed during setup gives end of
    // file here and not an endless wait.
    ASSERT_EQ(::read(report[0], &ready, 1), 1);

    // The peer's credentials exist only once connected, so this refusal falls between connecting
    // and sending.
    EXPECT_EQ(outcome(round_trip(path, job_get_request())), "permission_denied: service peer UID mismatch");

    // Starts at a value other than 0, so a failed read cannot look like "nothing received".
    unsigned char seen = 99;
    EXPECT_EQ(::read(report[0], &seen, 1), 1);
    EXPECT_EQ(seen, 0) << "bytes reached the foreign peer";
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---- frames ----------------------------------------------------------------------------------------

// A job.get request whose compact text has exactly `size` bytes.
Json request_of_size(std::size_t size) {
    // Measures the text with an empty job_id, then fills it up. An "x" needs no escaping and adds
    // exactly one byte: the empty form takes 115 bytes, so 65,536 needs 65,421 of them. A size
    // below the empty form would wrap the subtraction.
    Json request = job_get_request("");
    const std::size_t base = write_compact_json(request).value().size();
    return job_get_request(std::string(size - base, 'x'));
}

using Frames = ServiceTest;

TEST_F(Frames, RequestOf64KiBIsSentWithItsLength) {
    svc.answer("job.get", Reply::ok(fixtures::job()));
    EXPECT_EQ(outcome(round_trip(svc.socket_path(), request_of_size(65536))), "ok");
    auto log = svc.requests();
    ASSERT_EQ(log.size(), 1u);
    // The length is four bytes, most significant first: 65,536 is 0x00010000. The explicit 4 is
    // needed because the literal starts with a NUL.
    EXPECT_EQ(log[0].received.substr(0, 4), std::string("\x00\x01\x00\x00", 4));
    EXPECT_EQ(log[0].body.size(), 65536u);
    EXPECT_EQ(log[0].body, write_compact_json(request_of_size(65536)).value());
}

TEST_F(Frames, OversizedRequestIsRefusedAfterConnectingWithoutSendingAByte) {
    EXPECT_EQ(outcome(round_trip(svc.socket_path(), request_of_size(65537))), "invalid_input: command exceeds 64 KiB");
    // The client has returned, but the service may still be noticing the close; its record is
    // complete only once it is idle.
    ASSERT_TRUE(svc.wait_idle());
    auto seen = svc.connections();
    // One connection with nothing received: the size check comes after connecting and before the
    // header is written.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].complete);
    EXPECT_EQ(seen[0].received, "");
}

TEST_F(Frames, ResponseFaults) {
    const std::string valid = R"({"protocol_version":1,"request_id":"ui-job-get","ok":true,"result":{}})";
    std::string big = R"({"protocol_version":1,"request_id":"ui-job-get","ok":true,"result":{"pad":""}})";
    // Three characters from the end lies between the quotes of "pad", before the closing quote and
    // two braces, so the text stays valid JSON and reaches exactly the largest permitted size.
    big.insert(big.size() - 3, std::string(65536 - big.size(), 'p'));
    ASSERT_EQ(big.size(), 65536u);

    struct Case {
        const char* name;
        Reply reply;
        std::string expected;
    };
    // Rows go from framing to JSON text to envelope. Lengths 0 and 65,537 are refused on the
    // header, even with the full body behind it, while "short body" announces 10 bytes and
    // delivers 2. Columns count from 1 and point at where parsing stopped: in {"a":1,"a":2} column
    // 10 is the closing quote of the second key.
    const Case cases[] = {
        {"valid", Reply::body(valid), "ok"},
        {"body of 65,536 bytes", Reply::body(big), "ok"},
        {"bytes after the frame are never read", Reply::bytes(frame_bytes(valid) + "garbage"), "ok"},
        {"lost answer", Reply::lost(), "unexpected_eof: failed to fill whole buffer"},
        {"half header", Reply::half_header(), "unexpected_eof: failed to fill whole buffer"},
        {"short body", Reply::bytes(length_header(10) + "{}"), "unexpected_eof: failed to fill whole buffer"},
        {"reset", Reply::reset(), "connection_reset: Connection reset by peer (os error 104)"},
        {"length 0", Reply::bytes(length_header(0)), "invalid_data: invalid frame length"},
        {"length 65,537", Reply::bytes(length_header(65537) + std::string(65537, ' ')), "invalid_data: invalid frame length"},
        {"trailing characters", Reply::body("{} x"), "invalid_data: trailing characters at line 1 column 4"},
        {"duplicate key", Reply::body(R"({"a":1,"a":2})"), "invalid_data: duplicate JSON key at line 1 column 10"},
        {"only spaces", Reply::body("   "), "invalid_data: EOF while parsing a value at line 1 column 3"},
        {"raw byte", Reply::body("\xff"), "invalid_data: expected value at line 1 column 1"},
        {"NaN", Reply::body(R"({"a":NaN})"), "invalid_data: expected value at line 1 column 6"},
        {"empty object with trailing whitespace", Reply::body("{}  \n"), "invalid_data: missing field `protocol_version`"},
        {"wrong request id", Reply::response(Json::parse(R"({"protocol_version":1,"request_id":"ui-job-list","ok":true,"result":{}})")),
         "invalid_data: invalid response envelope"},
        {"version 2", Reply::response(Json::parse(R"({"protocol_version":2,"request_id":"ui-job-get","ok":true,"result":{}})")),
         "invalid_data: invalid response envelope"},
        {"unknown member",
         Reply::response(Json::parse(R"({"protocol_version":1,"request_id":"ui-job-get","ok":true,"result":{},"trace":1})")),
         "invalid_data: unknown field `trace`, expected one of `protocol_version`, `request_id`, `ok`, `result`, `error`"},
        {"refusal", Reply::refuse("stale_source", "source changed"), "other: stale_source: source changed"},
    };
    for (const auto& c : cases) {
        // Queued just before its call, so each reply meets its own case.
        svc.answer_once("job.get", c.reply);
        auto r = round_trip(svc.socket_path(), job_get_request());
        // A refusal is a well-formed response, so round_trip succeeds; the error appears only when
        // response_result unpacks it.
        if (r.ok() && std::string(c.name) == "refusal") {
            EXPECT_EQ(outcome(response_result(*r)), c.expected) << c.name;
            continue;
        }
        EXPECT_EQ(outcome(r), c.expected) << c.name;
    }
    // One request per case: the faults arose after sending, and the client did not retry by
    // itself.
    EXPECT_EQ(svc.requests().size(), std::size(cases));
}

// One slow test: a service that reads the request and never answers.
TEST_F(Frames, SilentServiceTimesOutAsWouldBlock) {
    // Far longer than the client's limit, so only the client can end the wait.
    svc.answer("job.get", Reply::silence(std::chrono::seconds(20)));
    auto start = std::chrono::steady_clock::now();
    auto r = round_trip(svc.socket_path(), job_get_request());
    auto waited = std::chrono::steady_clock::now() - start;
    // A timeout appears as EAGAIN, hence would_block and not timed_out.
    EXPECT_EQ(outcome(r), "would_block: Resource temporarily unavailable (os error 11)");
    // Slightly under the 3 s limit to allow for timer tolerance; the upper bound leaves room for a
    // busy machine.
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::milliseconds(6000));
}

// A service that gives its answer a byte a second, each byte well inside any single wait: the
// call still ends about 3 s after the request, as with a silent service. A trickle that ends
// in time is read whole.
TEST_F(Frames, TricklingServiceTimesOutAtTheSameBound) {
    // A limit that started anew with each byte would never expire here, so this passes only if one
    // deadline covers the whole answer.
    svc.answer_once("job.get", Reply::trickle(Reply::ok(fixtures::job()), std::chrono::seconds(1)));
    auto start = std::chrono::steady_clock::now();
    auto r = round_trip(svc.socket_path(), job_get_request());
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome(r), "would_block: Resource temporarily unavailable (os error 11)");
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    // Tighter than for the silent service: even one extra second granted for a late byte would
    // fail.
    EXPECT_LT(waited, std::chrono::milliseconds(3500));

    // Small gaps still split the answer over many reads, which the client has to put together.
    svc.answer("job.get", Reply::trickle(Reply::ok(fixtures::job()), std::chrono::milliseconds(1)));
    EXPECT_EQ(outcome(round_trip(svc.socket_path(), job_get_request())), "ok");
}

// A process stopped (a suspend, SIGSTOP) while its call waits, past the call's deadline, with
// the answer arriving while it is stopped: resumed, it reads the answer that is there.
TEST_F(Frames, AnAnswerWaitingPastTheDeadlineIsStillRead) {
    using namespace std::chrono_literals;
    // The delay must outlast the 150 ms before the stop below, or the answer would be read before
    // the child is stopped.
    svc.answer_once("job.get", delayed_ok(Json::object(), 500ms));
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The caller has to be a separate process, since SIGSTOP would halt the test and its service
    // as well. The child leaves by _exit, so the destructors of its copied fixture do not run.
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string seen = outcome(round_trip(svc.socket_path(), job_get_request()));
        [[maybe_unused]] const ssize_t n = ::write(report[1], seen.data(), seen.size());
        ::_exit(0);
    }
    ::close(report[1]);
    // Time for the child to connect and send its request; it is then stopped while waiting for the
    // answer.
    std::this_thread::sleep_for(150ms);
    ASSERT_EQ(::kill(child, SIGSTOP), 0);
    ASSERT_TRUE(svc.wait_idle());  // answered while the caller is stopped
    // Lets the call's whole time limit pass while the child is stopped. On resuming, the deadline
    // is over and the answer is already in the socket, so the client must try to read before it
    // reports a timeout.
    std::this_thread::sleep_for(service_io_timeout + 500ms);
    ASSERT_EQ(::kill(child, SIGCONT), 0);
    std::string seen;
    char buffer[256];
    // Ends when the child exits, as the parent has closed its own write end.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(seen, "ok");
}

TEST(OsError, KindAndText) {
    struct Case {
        int number;
        ErrorKind kind;
        const char* text;
    };
    // The text is the system's message plus the number. Known errors without a kind of their own,
    // like ENOTDIR, and numbers the system does not know both become uncategorized. The numbers
    // are those of Linux.
    const Case cases[] = {
        {ENOENT, ErrorKind::not_found, "No such file or directory (os error 2)"},
        {EACCES, ErrorKind::permission_denied, "Permission denied (os error 13)"},
        {ECONNREFUSED, ErrorKind::connection_refused, "Connection refused (os error 111)"},
        {ECONNRESET, ErrorKind::connection_reset, "Connection reset by peer (os error 104)"},
        {EPIPE, ErrorKind::broken_pipe, "Broken pipe (os error 32)"},
        {EAGAIN, ErrorKind::would_block, "Resource temporarily unavailable (os error 11)"},
        {ETIMEDOUT, ErrorKind::timed_out, "Connection timed out (os error 110)"},
        {ENOTDIR, ErrorKind::uncategorized, "Not a directory (os error 20)"},
        {9999, ErrorKind::uncategorized, "Unknown error 9999 (os error 9999)"},
    };
    for (const auto& c : cases) {
        ClientError e = os_error(c.number);
        EXPECT_EQ(e.kind, c.kind) << c.number;
        EXPECT_EQ(e.text, c.text);
        // A refusal is an answer from the service; an error from a system call must not be
        // mistaken for one.
        EXPECT_FALSE(e.is_refusal());
    }
}

}  // namespace
}  // namespace lw::test
