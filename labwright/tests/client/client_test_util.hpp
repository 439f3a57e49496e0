// Small helpers shared by the client tests.
#pragma once

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/service_client.hpp"
#include "protocol/number_text.hpp"
#include "scripted_service.hpp"

namespace lw::test {

// Sets or unsets environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    // Entries are undone newest first, so a name set twice ends at its value from before the first
    // call. An unset X set to "a" and then "b" saves unset and "a"; the destructor puts back "a"
    // and then unsets X. Oldest first would leave "a" behind.
    ~EnvGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        // The old value is copied into saved_ before the variable changes, because setenv and
        // unsetenv may invalidate the pointer that getenv returned. An unset variable is saved as
        // nullopt, which keeps it apart from one set to an empty string.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A scripted service and a client of the "slice" context pointed at it.
class ServiceTest : public ::testing::Test {
protected:
    // svc has to stay declared before client: members are built in declaration order, and client's
    // initializer asks svc for its socket path. Destruction runs the other way, so the client goes
    // first.
    ScriptedService svc;
    ServiceClient client{svc.socket_path(), "slice"};
};

inline std::string kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::not_found: return "not_found";
        case ErrorKind::permission_denied: return "permission_denied";
        case ErrorKind::invalid_input: return "invalid_input";
        case ErrorKind::invalid_data: return "invalid_data";
        case ErrorKind::other: return "other";
        case ErrorKind::connection_refused: return "connection_refused";
        case ErrorKind::connection_reset: return "connection_reset";
        case ErrorKind::broken_pipe: return "broken_pipe";
        case ErrorKind::would_block: return "would_block";
        case ErrorKind::unexpected_eof: return "unexpected_eof";
        case ErrorKind::write_zero: return "write_zero";
        case ErrorKind::timed_out: return "timed_out";
        case ErrorKind::interrupted: return "interrupted";
        case ErrorKind::uncategorized: return "uncategorized";
        default: return "kind #" + num::int_text(static_cast<int>(kind));
    }
}

// An answer of `result` given `delay` after the request was read.
inline Reply delayed_ok(Json result, std::chrono::milliseconds delay) {
    // The lambda owns result and copies it into the answer, so one Reply can serve several
    // requests. The request's own id is echoed because the client refuses an answer that carries
    // another id.
    return Reply::respond_with([result = std::move(result), delay](const ReceivedRequest& request) {
        std::this_thread::sleep_for(delay);
        Json out = Json::object();
        out["protocol_version"] = 1;
        out["request_id"] = request.request_id;
        out["ok"] = true;
        out["result"] = result;
        return out;
    });
}

// "kind: text" of a failed result, or "ok".
template <class T>
std::string outcome(const Result<T>& r) {
    // The value of a successful result is dropped here; tests that care about it must look at the
    // result itself.
    if (r.ok()) return "ok";
    return kind_name(r.error().kind) + ": " + r.error().text;
}

}  // namespace lw::test
