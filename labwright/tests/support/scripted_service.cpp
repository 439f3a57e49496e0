/*
 * Answers connections on a Unix stream socket from a script, with one thread that accepts and one
 * more for each connection. A Reply only stores what to do; wire_bytes builds the bytes once there
 * is a request to answer. accept_loop passes each accepted socket to handle, which peeks at the
 * frame, has pick_reply choose the reply, logs the request through record and then acts on the
 * reply's kind. mutex_ guards the script, the log, the counters and the stop flag, which test
 * threads and connection threads share. stop sets that flag and writes to a pipe that the waiting
 * threads poll.
 */
#include "scripted_service.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lw::test {

namespace {

// Bodies above this are not requests of our client; the connection is dropped.
constexpr std::uint32_t kMaxAcceptedBody = 16u << 20;

// Reads errno, so call it straight after the call that failed, before anything else can change it.
std::runtime_error system_failure(const std::string& what) {
    return std::runtime_error("scripted service: " + what + ": " + std::strerror(errno));
}

// Json keeps members in insertion order, so these two come first on the wire and the caller's "ok"
// follows them.
Json envelope_head(const ReceivedRequest& request) {
    Json out = Json::object();
    out["protocol_version"] = 1;
    out["request_id"] = request.request_id;
    return out;
}

bool send_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error return; without it SIGPIPE would end the whole test program.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A zero timeout makes this a test, not a wait. On the listening socket, readable means that a
// connection is waiting to be accepted.
bool readable_now(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// Callback for nftw: a non-zero return ends the walk. remove() deletes a directory only when it is
// empty, so the walk must visit contents first.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Most significant byte first: 300 is 0x0000012c and gives the bytes 00 00 01 2c.
std::string length_header(std::uint32_t length) {
    std::string out(4, '\0');
    out[0] = static_cast<char>((length >> 24) & 0xff);
    out[1] = static_cast<char>((length >> 16) & 0xff);
    out[2] = static_cast<char>((length >> 8) & 0xff);
    out[3] = static_cast<char>(length & 0xff);
    return out;
}

// The length counts the body alone, not its own four bytes: "hi" becomes 00 00 00 02 68 69.
std::string frame_bytes(const std::string& body) {
    return length_header(static_cast<std::uint32_t>(body.size())) + body;
}

// ---- Reply -------------------------------------------------------------------------------

Reply Reply::ok(Json result) {
    // The lambda owns the result and copies it into each response, so one standing reply can
    // answer many requests.
    return respond_with([result = std::move(result)](const ReceivedRequest& request) {
        Json out = envelope_head(request);
        out["ok"] = true;
        out["result"] = result;
        return out;
    });
}

Reply Reply::refuse(std::string code, std::string message, bool retryable) {
    return respond_with([=](const ReceivedRequest& request) {
        Json error = Json::object();
        error["code"] = code;
        error["message"] = message;
        error["retryable"] = retryable;
        Json out = envelope_head(request);
        out["ok"] = false;
        out["error"] = error;
        return out;
    });
}

Reply Reply::response(Json envelope) {
    return respond_with([envelope = std::move(envelope)](const ReceivedRequest&) { return envelope; });
}

Reply Reply::respond_with(std::function<Json(const ReceivedRequest&)> build) {
    Reply r;
    r.kind_ = Kind::answer;
    r.build_ = std::move(build);
    return r;
}

Reply Reply::body(std::string bytes) {
    Reply r;
    r.kind_ = Kind::bytes;
    r.raw_ = std::move(bytes);
    // Shares Kind::bytes with bytes(); this flag alone makes wire_bytes put a length in front.
    r.raw_is_body_ = true;
    return r;
}

Reply Reply::bytes(std::string raw) {
    Reply r;
    r.kind_ = Kind::bytes;
    r.raw_ = std::move(raw);
    return r;
}

Reply Reply::lost() {
    Reply r;
    r.kind_ = Kind::lost;
    return r;
}

Reply Reply::reset() {
    Reply r;
    r.kind_ = Kind::reset;
    return r;
}

Reply Reply::half_header() {
    Reply r;
    r.kind_ = Kind::half_header;
    return r;
}

Reply Reply::silence(std::chrono::milliseconds how_long) {
    Reply r;
    r.kind_ = Kind::silence;
    r.silence_ = how_long;
    return r;
}

Reply Reply::trickle(Reply reply, std::chrono::milliseconds every) {
    Reply r;
    r.kind_ = Kind::trickle;
    // A Reply cannot hold another Reply by value, hence the pointer. The target is const, so
    // copies of this reply can share it between threads.
    r.trickled_ = std::make_shared<const Reply>(std::move(reply));
    r.silence_ = every;
    return r;
}

std::optional<Reply> Reply::from_json(const Json& form) {
    if (!form.is_object() || form.size() != 1) return std::nullopt;
    // Named references, not a binding: clang 14 lets no lambda capture a binding.
    const auto& member = *form.items().begin();
    const std::string& name = member.key();
    const Json& v = member.value();
    if (name == "result") return ok(v);
    if (name == "error" && v.is_object()) {
        // A missing member, or one that is no string, reads as empty text and does not reject the
        // form.
        auto text = [&](const char* member) {
            auto it = v.find(member);
            return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        auto retry = v.find("retryable");
        return refuse(text("code"), text("message"), retry != v.end() && retry->is_boolean() && retry->get<bool>());
    }
    if (name == "response") return response(v);
    if (name == "body" && v.is_string()) return body(v.get<std::string>());
    if (name == "bytes_hex" && v.is_string()) {
        const auto& hex = v.get_ref<const std::string&>();
        // Two digits make one byte, so an odd count cannot be decoded.
        if (hex.size() % 2 != 0) return std::nullopt;
        std::string raw;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "2f" gives 2 * 16 + 15 = 47.
            raw.push_back(static_cast<char>(hi * 16 + lo));
        }
        return bytes(std::move(raw));
    }
    if (name == "fault" && v.is_string()) {
        if (v == "lost") return lost();
        if (v == "reset") return reset();
        if (v == "half_header") return half_header();
        return std::nullopt;
    }
    // A negative or fractional number is not unsigned, so it falls through to the empty return.
    if (name == "silence_ms" && v.is_number_unsigned()) return silence(std::chrono::milliseconds(v.get<std::uint64_t>()));
    return std::nullopt;
}

std::string Reply::wire_bytes(const ReceivedRequest& request) const {
    switch (kind_) {
        case Kind::answer:
            // Invalid UTF-8 in a string is replaced, not thrown on: an exception leaving a
            // connection thread would terminate the program.
            return frame_bytes(build_(request).dump(-1, ' ', false, Json::error_handler_t::replace));
        case Kind::bytes:
            return raw_is_body_ ? frame_bytes(raw_) : raw_;
        case Kind::half_header:
            // The explicit length is needed, as a plain C string would end at the first zero byte.
            return std::string("\0\0", 2);
        case Kind::trickle:
            return trickled_->wire_bytes(request);
        // Lost, reset and silence have no bytes, so a trickle wrapped around one of them sends
        // nothing.
        default:
            return {};
    }
}

// ---- ScriptedService -----------------------------------------------------------------------

ScriptedService::ScriptedService() : ScriptedService(Options{}) {}

ScriptedService::ScriptedService(Options options) {
    // mkdtemp writes the final name over the X's, so this must be a writable array. It creates the
    // directory with mode 0700.
    char tmpl[] = "/tmp/lwsvc.XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw system_failure("mkdtemp");
    dir_ = tmpl;
    std::string sock_dir = dir_;
    if (options.runtime_dir_layout) {
        sock_dir += "/quorvelin";
        if (::mkdir(sock_dir.c_str(), 0700) != 0) throw system_failure("mkdir");
    }
    socket_path_ = sock_dir + "/service.sock";

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw system_failure("pipe");
    // The pipe carries one byte, written by stop and never read, so the read end stays readable
    // and wakes every thread that polls it, now or later.
    wake_read_ = pipe_fds[0];
    wake_write_ = pipe_fds[1];

    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw system_failure("socket");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy includes the closing zero. The longest path is 17 + 10 + 13 = 40 characters, 41
    // bytes with the zero, well within sun_path.
    std::memcpy(addr.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw system_failure("bind");
    // bind leaves the mode to the umask; the client accepts only a private socket.
    if (::chmod(socket_path_.c_str(), 0600) != 0) throw system_failure("chmod");
    // Connecting fails until listen is called, so no client gets in before the mode is set.
    if (::listen(listen_fd_, 64) != 0) throw system_failure("listen");
    // Started last, because the loop uses the sockets and the pipe at once.
    acceptor_ = std::thread([this] { accept_loop(); });
}

ScriptedService::~ScriptedService() {
    stop();
    // FTW_DEPTH visits contents before their directory, which remove_entry needs; FTW_PHYS keeps
    // the walk from following symbolic links out of the directory. stop comes first so that no
    // thread is still at work.
    if (!dir_.empty()) ::nftw(dir_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Only the first call does the work; a later one returns at once. Do not call it from an
// on_request observer: that runs on a connection thread, which would then be joining itself.
void ScriptedService::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    changed_.notify_all();
    char one = 1;
    [[maybe_unused]] ssize_t w = ::write(wake_write_, &one, 1);
    // The acceptor goes first: once it has ended, nothing can add to handlers_, and the swap below
    // takes them all.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers.swap(handlers_);
    }
    // Joined without the lock, since each handler needs mutex_ to finish. The descriptors are
    // closed only afterwards because handlers poll the pipe until they end.
    for (auto& t : handlers) t.join();
    ::close(listen_fd_);
    ::close(wake_read_);
    ::close(wake_write_);
}

void ScriptedService::answer(const std::string& key, Reply reply) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier standing reply for the key; replies queued by answer_once are kept and
    // still go first.
    standing_.insert_or_assign(key, std::move(reply));
}

void ScriptedService::answer_once(const std::string& key, Reply reply) {
    std::lock_guard lock(mutex_);
    queued_[key].push_back(std::move(reply));
}

void ScriptedService::on_request(std::function<void(const ReceivedRequest&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// The order is that of logging, when a frame is complete, so connection 2 can stand before
// connection 1 if its frame was whole sooner.
std::vector<ReceivedRequest> ScriptedService::requests() const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRequest> out;
    for (const auto& r : log_)
        if (r.complete) out.push_back(r);
    return out;
}

// A connection whose frame is still arriving is not listed yet; handle logs it once the frame is
// whole or given up.
std::vector<ReceivedRequest> ScriptedService::connections() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::size_t ScriptedService::connection_count() const {
    // While the acceptor sits idle in poll() nothing can leave the listen queue,
    // so "idle and nothing queued" means every connection made so far is counted.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // The acceptor needs this mutex to accept, so the count and the queue are read as one
            // consistent state.
            if (stopping_ || (accept_idle_ && !readable_now(listen_fd_))) return accepted_;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::lock_guard lock(mutex_);
            // Past the deadline this can only tell that something is queued, not how much, so it
            // adds one at most.
            return accepted_ + (readable_now(listen_fd_) ? 1 : 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ScriptedService::wait_idle(std::chrono::milliseconds limit) const {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // Unlike connection_count, this also needs active_ at zero, meaning that each handler
            // has logged its request and closed its socket. A stopping service counts as idle.
            if (stopping_ || (accept_idle_ && active_ == 0 && !readable_now(listen_fd_))) return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ScriptedService::clear_log() {
    std::lock_guard lock(mutex_);
    // Clears the log alone: connection numbers go on counting and the scripted replies stay.
    log_.clear();
}

void ScriptedService::accept_loop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            accept_idle_ = true;
        }
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
        int n = ::poll(fds, 2, -1);
        // Held from here to the end of the pass, so a connection leaves the listen queue and
        // enters accepted_ and active_ in one step. A waiting test cannot see it in neither place.
        std::unique_lock lock(mutex_);
        accept_idle_ = false;
        if (stopping_) return;
        if (n <= 0 || (fds[0].revents & POLLIN) == 0) continue;
        // Close-on-exec matters here: a child process with a copy of the socket would keep the
        // connection open after handle closes it.
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::size_t index = ++accepted_;
        ++active_;
        // A finished thread stays in handlers_ until stop joins it.
        handlers_.emplace_back([this, fd, index] { handle(fd, index); });
    }
}

bool ScriptedService::wait_for_more(int fd, bool nothing_yet) const {
    // With nothing queued, poll() wakes on the first byte; with part of a frame queued the
    // socket stays readable, so wait a little instead of spinning.
    if (nothing_yet) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake_read_, POLLIN, 0}};
        // A time-out also counts as true, so that handle looks at its own ten-second limit again;
        // only the wake pipe or a failed poll gives false.
        return ::poll(p, 2, 100) >= 0 && (p[1].revents & POLLIN) == 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard lock(mutex_);
    return !stopping_;
}

bool ScriptedService::sleep_unless_stopped(std::chrono::milliseconds how_long) const {
    pollfd p{wake_read_, POLLIN, 0};
    // Polls the wake pipe as an interruptible sleep: 0 means that the full time passed, anything
    // else ends it early.
    return ::poll(&p, 1, static_cast<int>(how_long.count())) == 0;
}

void ScriptedService::record(const ReceivedRequest& request) {
    std::function<void(const ReceivedRequest&)> observer;
    {
        std::lock_guard lock(mutex_);
        log_.push_back(request);
        observer = observer_;
    }
    // Called on a copy and without the lock, so the observer may itself use requests() or
    // answer(). Several connections can be in it at once.
    if (observer) observer(request);
}

// For job.scene with part "frame" and job_id "0a1b" the keys are job.scene/frame/0a1b,
// job.scene/0a1b, job.scene/frame and job.scene. A standing reply under an earlier key beats a
// queued one under a later key.
Reply ScriptedService::pick_reply(const ReceivedRequest& request, std::string& key) {
    // Most specific first: operation/sub/job, operation/job, operation/sub, operation.
    std::vector<std::string> subs, jobs;
    if (request.value.is_object()) {
        auto payload = request.value.find("payload");
        if (payload != request.value.end() && payload->is_object()) {
            for (const char* member : {"check", "part"}) {
                auto it = payload->find(member);
                if (it != payload->end() && it->is_string()) subs.push_back("/" + it->get<std::string>());
            }
            auto job = payload->find("job_id");
            if (job != payload->end() && job->is_string()) jobs.push_back("/" + job->get<std::string>());
        }
    }
    std::vector<std::string> keys;
    for (const auto& j : jobs) {
        for (const auto& s : subs) keys.push_back(request.operation + s + j);
        keys.push_back(request.operation + j);
    }
    for (const auto& s : subs) keys.push_back(request.operation + s);
    keys.push_back(request.operation);
    // One lock covers both the search and the removal, so two connections cannot take the same
    // queued reply.
    std::lock_guard lock(mutex_);
    for (const auto& k : keys) {
        auto q = queued_.find(k);
        // A used-up queue stays in the map, so finding the key is not enough.
        if (q != queued_.end() && !q->second.empty()) {
            Reply r = std::move(q->second.front());
            q->second.pop_front();
            key = k;
            return r;
        }
        auto s = standing_.find(k);
        if (s != standing_.end()) {
            key = k;
            return s->second;
        }
    }
    key.clear();
    return Reply::refuse("unscripted", "no answer scripted for " + request.operation);
}

void ScriptedService::handle(int fd, std::size_t index) {
    ReceivedRequest request;
    request.connection = index;

    // Peek at the whole frame before taking it, so that a reset can leave it unread.
    std::string buffer;
    // First the header alone, then header and body: a 2-byte body raises this from 4 to 6. With an
    // empty body it stays 4 and the next pass ends the loop.
    std::size_t need = 4;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool have_length = false;
    for (;;) {
        buffer.resize(need);
        // MSG_PEEK leaves the bytes queued, so each pass sees the frame from its start again.
        ssize_t n = ::recv(fd, buffer.data(), need, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        bool eof = n == 0;
        if (n < 0 && errno != EAGAIN) eof = true;
        std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
        buffer.resize(got);
        if (got == need) {
            if (have_length) break;
            // The cast to an unsigned byte comes first because char may be signed: 0xc8 would
            // otherwise widen to 0xffffffc8 and spoil the length.
            std::uint32_t length = (std::uint32_t(std::uint8_t(buffer[0])) << 24) | (std::uint32_t(std::uint8_t(buffer[1])) << 16) |
                                   (std::uint32_t(std::uint8_t(buffer[2])) << 8) | std::uint32_t(std::uint8_t(buffer[3]));
            if (length > kMaxAcceptedBody) {
                eof = true;
            } else {
                have_length = true;
                need = 4 + length;
                continue;
            }
        }
        // Reached with the frame unfinished. It tries again unless the peer has ended, the length
        // was over the limit, ten seconds have passed or the service is stopping; otherwise the
        // part that came is logged as incomplete.
        if (!eof && std::chrono::steady_clock::now() <= give_up && wait_for_more(fd, got == 0)) continue;
        request.received = buffer;
        record(request);
        ::close(fd);
        std::lock_guard lock(mutex_);
        --active_;
        return;
    }

    request.received = buffer;
    request.body = buffer.substr(4);
    request.complete = true;
    Json parsed = Json::parse(request.body, nullptr, false);
    // parse reports bad JSON as a discarded value here; it becomes null, and the member lookups
    // below are skipped.
    request.value = parsed.is_discarded() ? Json() : std::move(parsed);
    if (request.value.is_object()) {
        auto op = request.value.find("operation");
        if (op != request.value.end() && op->is_string()) request.operation = op->get<std::string>();
        auto id = request.value.find("request_id");
        if (id != request.value.end() && id->is_string()) request.request_id = id->get<std::string>();
    }
    // Chosen before logging so that the log entry holds its script key. A reply that an observer
    // sets therefore counts only for later requests.
    Reply reply = pick_reply(request, request.script_key);
    record(request);

    // Closing a Unix socket with unread data gives the peer a connection reset, so for that kind
    // the frame must stay queued.
    if (reply.kind() != Reply::Kind::reset) {
        // Take the frame off the socket; it is all there already.
        std::size_t taken = 0;
        while (taken < buffer.size()) {
            ssize_t n = ::recv(fd, buffer.data() + taken, buffer.size() - taken, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            taken += static_cast<std::size_t>(n);
        }
    }
    switch (reply.kind()) {
        case Reply::Kind::answer:
        case Reply::Kind::bytes:
        case Reply::Kind::half_header:
            // The result is ignored, as a client may well hang up before its answer.
            send_all(fd, reply.wire_bytes(request));
            break;
        case Reply::Kind::silence:
            sleep_unless_stopped(reply.silence_time());
            break;
        case Reply::Kind::trickle:
            // The bytes are built once, before the first is sent. The pause also follows the last
            // byte, so the close comes one pause after it.
            for (const char byte : reply.wire_bytes(request))
                if (!send_all(fd, std::string(1, byte)) || !sleep_unless_stopped(reply.silence_time())) break;
            break;
        case Reply::Kind::lost:
        case Reply::Kind::reset:
            break;
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    // Lowered only after the request is logged and the socket closed, which is what wait_idle
    // relies on.
    --active_;
}

}  // namespace lw::test
