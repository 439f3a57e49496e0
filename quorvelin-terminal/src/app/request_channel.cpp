#include "app/request_channel.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

const NavRow* selected_row(const TerminalApp& app) {
    return app.selected < app.rows.size() ? &app.rows[app.selected] : nullptr;
}

bool selected_row_unavailable(const TerminalApp& app) {
    const NavRow* row = selected_row(app);
    return row && row->id() == app.selected_id && json_bool(json_member(row->data, "observation_unavailable")) == true;
}

// The refusal notice of the selection checks, or nullptr when the request may go.
const char* selection_refusal(const TerminalApp& app, SelectionRule rule) {
    switch (rule) {
        case SelectionRule::Any: return nullptr;
        case SelectionRule::Entity:
            return app.selected_id.find(':') == std::string::npos ? "Select an entity before exporting" : nullptr;
        case SelectionRule::LiveTopic:
            if (app.view != ViewId::Topics || !is_row_kind(app.selected_id, RowKind::Topic))
                return "Select a topic before inspecting";
            [[fallthrough]];
        case SelectionRule::LiveSelection:
            return selected_row_unavailable(app)
                       ? "Selection is absent from latest graph; refresh before requesting a live observation"
                       : nullptr;
    }
    return nullptr;
}

std::string_view side_text(const TerminalApp& app) {
    if (app.view == ViewId::Changes) {
        const NavRow* row = selected_row(app);
        const std::string* status = row ? json_string_member(row->data, "status") : nullptr;
        return status && *status == "removed" ? "baseline" : "current";
    }
    return app.model.baseline() ? "baseline" : "current";
}

}  // namespace

bool capability_enabled(const TerminalSession& session, std::string_view capability) {
    return json_bool(json_path(session, {"capabilities", capability})) == true;
}

std::string RequestLine::text() const {
    std::string out = object.dump(-1, ' ', false, json::error_handler_t::replace);
    out += '\n';
    return out;
}

std::optional<AppError> RequestChannel::append(std::string_view line) const {
    // Non-blocking: a pipe that nobody reads would otherwise hold the open, and with it
    // the whole program, until some other process opens it. No link is followed: in a
    // shared directory anyone can put one at the path, aimed at any file the user can write.
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0666);
    if (fd < 0) {
        // A link (ELOOP), a reader-less pipe or a socket (ENXIO) and a directory (EISDIR).
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
            return AppError::other(std::string(kRequestChannelNotFileMessage));
        return AppError::from_errno(errno);
    }
    // Checked on the descriptor that is written, so that the path cannot change in between.
    struct stat st {};
    std::optional<AppError> refusal;
    if (::fstat(fd, &st) != 0) refusal = AppError::from_errno(errno);
    else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        refusal = AppError::other(std::string(kRequestChannelNotFileMessage));
    if (refusal) {
        ::close(fd);
        return refusal;
    }
    const std::uint64_t before = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t after = before + line.size() < before ? UINT64_MAX : before + line.size();
    if (after > kRequestChannelCap) {
        ::close(fd);
        return AppError::other(std::string(kRequestChannelFullMessage));
    }
    std::string_view rest = line;
    std::optional<AppError> failure;
    while (!rest.empty()) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? AppError::from_errno(errno) : AppError::other("Request line was not written");
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // A fragment left behind would glue the next line onto it.
    if (failure && ::ftruncate(fd, static_cast<off_t>(before)) != 0) {
        failure->message += "; the channel may hold a partial line";
    }
    ::close(fd);
    return failure;
}

RequestLine build_request_line(const TerminalApp& app, RequestKind kind, const json& params) {
    RequestLine line;
    line.object["action"] = request_kind(kind).name;
    if (!request_kind(kind).silent()) {
        line.object["entity_id"] = app.selected_id;
        line.object["side"] = side_text(app);
    }
    if (params.is_object())
        for (const auto& [k, v] : params.items()) line.object[k] = v;
    return line;
}

bool send_request(TerminalApp& app, RequestKind kind, const json& params) {
    const RequestKindInfo& action = request_kind(kind);
    if (!action.silent() && !capability_enabled(app.model.session, action.capability)) {
        app.notice = std::string(action.name) + " unavailable for this session";
        return false;
    }
    if (const char* refusal = selection_refusal(app, action.rule)) {
        app.notice = refusal;
        return false;
    }
    const std::string text = build_request_line(app, kind, params).text();
    std::optional<AppError> failure;
    if (!app.requests_path) {
        failure = AppError::other(std::string(kNoRequestChannelMessage));
    } else {
        failure = RequestChannel(*app.requests_path).append(text);
    }
    if (failure) {
        app.notice = "Request failed: " + failure->display_text();
        return false;
    }
    if (!action.silent()) app.notice = "Requested " + std::string(action.name) + "; awaiting backend status";
    return true;
}

}  // namespace qv
