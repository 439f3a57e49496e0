#pragma once
// Requests to the backend. The inspector changes nothing itself: every action becomes one
// compact JSON line appended to the request channel file, and the backend answers by
// rewriting the session file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/app_state.hpp"
#include "model/error.hpp"
#include "model/json_util.hpp"
#include "model/request_kind.hpp"

namespace qv {

// The channel never grows past this many bytes through this program.
inline constexpr std::uint64_t kRequestChannelCap = 1048576;

inline constexpr std::string_view kNoRequestChannelMessage = "No request channel configured";
inline constexpr std::string_view kRequestChannelFullMessage =
    "Request channel reached 1 MiB; reopen this session to reset it";
inline constexpr std::string_view kRequestChannelNotFileMessage =
    "Request channel must be a regular file owned by you";

// Root "capabilities".<capability> is the boolean true.
bool capability_enabled(const TerminalSession& session, std::string_view capability);

// One request: a JSON object written compactly, members sorted by name, then "\n".
struct RequestLine {
    json object = json::object();
    std::string text() const;
};

// The channel file: opened in append mode (created 0666 before the umask), without blocking
// and without following a link, and closed again for every line; anything but a regular file
// of the user's own (a link at the path included) is refused unwritten. A line is written
// whole or not at all: a line that would take the file past the cap is refused, and a short
// or failed write is cut back to the size before it.
class RequestChannel {
public:
    explicit RequestChannel(std::string path) : path_(std::move(path)) {}
    std::optional<AppError> append(std::string_view line) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The request object for an action from the app's selection: "action", then for actions
// with a capability "entity_id" and "side", then every member of `params` (an object;
// anything else adds nothing).
RequestLine build_request_line(const TerminalApp& app, RequestKind kind, const json& params);

// Gates the action by its capability and the selection checks, appends its line and reports
// the outcome in the notice ("Requested {}; awaiting backend status", "Request failed: {}",
// ...). True when the line was written. Never fails the caller.
bool send_request(TerminalApp& app, RequestKind kind, const json& params = json::object());

}  // namespace qv
