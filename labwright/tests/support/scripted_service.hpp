// A scripted stand-in for the local service, for labwright's tests.
//
// It listens on a real Unix stream socket in a private temporary directory
// (mode 0700, the socket itself 0600, owned by the running user), reads real
// frames (4-byte big-endian length, then the body), records every request body
// byte for byte, and answers each connection from a script kept per operation.
// One request per connection, connections handled concurrently.
//
// Typical use:
//
//     lw::test::ScriptedService svc;                       // starts listening
//     svc.answer("workspace.open", Reply::ok(workspace_json));
//     svc.answer_once("job.get", Reply::lost());           // first job.get: no answer
//     ... point the client at svc.socket_path() and run it ...
//     auto log = svc.requests();                           // what the client sent
//     EXPECT_EQ(log[0].body, R"({"protocol_version":1,...})");
//
// Script keys: an operation name ("job.get"), or an operation with its
// payload's "check" or "part" member ("job.submit/focused_check",
// "job.scene/frame"), and either of those with the payload's "job_id" after
// them ("job.get/0a1b", "job.scene/frame/0a1b"); the longer key wins. For one key, replies queued with
// answer_once are used first, in order, then the reply set with answer. A
// request without any scripted reply is refused with the code "unscripted".
//
// The service itself never checks what it is sent beyond reading the frame:
// the tests decide what a request should have held.
//
// fixtures.hpp holds well-formed results of every operation (and answer_everything() to
// script them all at once); lw-scripted-service runs this service as a program of its own
// for tests that start a whole labwright (see scripted_service_main.cpp for its options).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace lw::test {

using Json = nlohmann::ordered_json;

// One connection as the service saw it.
struct ReceivedRequest {
    std::size_t connection = 0;  // 1 for the first accepted connection, and so on
    bool complete = false;       // a whole frame arrived (false: the peer sent less, or nothing)
    std::string received;        // every byte read on the connection, length header included
    std::string body;            // the frame body, byte for byte (empty unless complete)
    Json value;                  // the body parsed leniently; discarded (null) when it is no JSON
    std::string operation;       // value["operation"] when it is a string
    std::string request_id;      // value["request_id"] when it is a string
    std::string script_key;      // the script key that the request was answered under
};

// What the service does with one connection once it has read the request.
class Reply {
public:
    enum class Kind {
        answer,       // send one frame holding the response built from the request
        bytes,        // send these bytes as they are (no length added), then close
        lost,         // read the request, close without any answer
        reset,        // wait for the whole request, close without reading it (peer sees a reset)
        half_header,  // send two bytes of a length header, then close
        silence,      // read the request, say nothing for a while, then close
        trickle,      // send another reply's bytes one at a time, a pause after each
    };

    // {"protocol_version":1,"request_id":<echo>,"ok":true,"result":result}
    static Reply ok(Json result);
    // {"protocol_version":1,"request_id":<echo>,"ok":false,"error":{code,message,retryable}}
    static Reply refuse(std::string code, std::string message, bool retryable = false);
    // This response object, exactly as given (request_id is not filled in).
    static Reply response(Json envelope);
    // A response built from the request (for echoes with a twist, or per-request state).
    static Reply respond_with(std::function<Json(const ReceivedRequest&)> build);
    // One frame whose body is these bytes, with their true length.
    static Reply body(std::string bytes);
    // These bytes as they are: a hand-made length header, a body, anything after it.
    static Reply bytes(std::string raw);
    static Reply lost();
    static Reply reset();
    static Reply half_header();
    static Reply silence(std::chrono::milliseconds how_long);
    // The bytes of `reply` (an answer or raw bytes), one byte, then a pause of `every`, then
    // the next, until all are sent or the peer has gone.
    static Reply trickle(Reply reply, std::chrono::milliseconds every);

    // Reads the form that lw-scripted-service takes in its script file:
    //   {"result": {...}}                          ok(result)
    //   {"error": {"code","message","retryable"}}  refuse(...)
    //   {"response": {...}}                        response(...)
    //   {"body": "text"}                           body(text)
    //   {"bytes_hex": "0000000a..."}               bytes(decoded)
    //   {"fault": "lost"|"reset"|"half_header"}
    //   {"silence_ms": 4000}
    // Returns nothing for anything else.
    static std::optional<Reply> from_json(const Json& form);

    Kind kind() const { return kind_; }

    // The bytes to send for a request (the frame, or the raw bytes); empty for the faults.
    std::string wire_bytes(const ReceivedRequest& request) const;
    // How long a silence lasts, or the pause after each byte of a trickle.
    std::chrono::milliseconds silence_time() const { return silence_; }

private:
    std::shared_ptr<const Reply> trickled_;
    Kind kind_ = Kind::answer;
    std::function<Json(const ReceivedRequest&)> build_;
    std::string raw_;
    bool raw_is_body_ = false;
    std::chrono::milliseconds silence_{0};
};

// The frame bytes for a body: its length as 4 bytes big-endian, then the body.
std::string frame_bytes(const std::string& body);
// 4 bytes big-endian.
std::string length_header(std::uint32_t length);

class ScriptedService {
public:
    struct Options {
        // Put the socket at <dir>/quorvelin/service.sock, the form that
        // XDG_RUNTIME_DIR=<dir> gives, instead of <dir>/service.sock.
        bool runtime_dir_layout = false;
    };

    ScriptedService();
    explicit ScriptedService(Options options);
    ~ScriptedService();  // stop(), then removes the directory and all in it
    ScriptedService(const ScriptedService&) = delete;
    ScriptedService& operator=(const ScriptedService&) = delete;

    // The private directory (short, under /tmp) and the socket in it.
    const std::string& dir() const { return dir_; }
    const std::string& socket_path() const { return socket_path_; }

    void answer(const std::string& key, Reply reply);
    void answer_once(const std::string& key, Reply reply);
    // Called on the connection's thread for every request, after it is logged
    // and before it is answered (lw-scripted-service writes its log with it).
    void on_request(std::function<void(const ReceivedRequest&)> observer);

    // Complete requests in the order they arrived.
    std::vector<ReceivedRequest> requests() const;
    // Every connection, also those on which no whole frame arrived.
    std::vector<ReceivedRequest> connections() const;
    // Connections accepted so far, counting any still waiting in the listen queue.
    std::size_t connection_count() const;
    // Waits (up to the limit) until every accepted connection has been handled;
    // false on time-out.
    bool wait_idle(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    void clear_log();

    // Stops listening, wakes every silent connection and joins all threads.
    void stop();

private:
    void accept_loop();
    void handle(int fd, std::size_t index);
    Reply pick_reply(const ReceivedRequest& request, std::string& key);
    bool sleep_unless_stopped(std::chrono::milliseconds how_long) const;
    bool wait_for_more(int fd, bool nothing_yet) const;
    void record(const ReceivedRequest& request);

    std::string dir_;
    std::string socket_path_;
    int listen_fd_ = -1;
    int wake_read_ = -1;
    int wake_write_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    bool accept_idle_ = false;
    std::size_t accepted_ = 0;
    std::size_t active_ = 0;
    std::map<std::string, Reply> standing_;
    std::map<std::string, std::deque<Reply>> queued_;
    std::vector<ReceivedRequest> log_;
    std::function<void(const ReceivedRequest&)> observer_;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};

}  // namespace lw::test
