#include "model/error.hpp"

#include <cerrno>
#include <cstring>

#include "model/number_text.hpp"

namespace qv {

namespace {

// Writes `s` as a quoted, escaped text so that the debug form stays on one line.
void append_quoted(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u{";
                    if (c >= 0x10) out += hex[c >> 4];
                    out += hex[c & 0xf];
                    out += '}';
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

}  // namespace

const char* error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Other: return "Other";
        case ErrorKind::NotFound: return "NotFound";
        case ErrorKind::PermissionDenied: return "PermissionDenied";
        case ErrorKind::Interrupted: return "Interrupted";
        case ErrorKind::InvalidInput: return "InvalidInput";
        case ErrorKind::Os: return "Os";
    }
    return "Other";
}

AppError AppError::other(std::string message) {
    AppError e;
    e.message = std::move(message);
    return e;
}

AppError AppError::from_errno(int code) {
    AppError e;
    switch (code) {
        case ENOENT: case ENOTDIR: e.kind = ErrorKind::NotFound; break;
        case EACCES: case EPERM: e.kind = ErrorKind::PermissionDenied; break;
        case EINTR: e.kind = ErrorKind::Interrupted; break;
        case EINVAL: case ENAMETOOLONG: case ELOOP: e.kind = ErrorKind::InvalidInput; break;
        default: e.kind = ErrorKind::Os; break;
    }
    e.os_code = code;
    e.message = std::strerror(code);
    return e;
}

AppError AppError::json(std::string message, std::uint64_t line, std::uint64_t column) {
    AppError e;
    e.message = std::move(message);
    e.line = line;
    e.column = column;
    return e;
}

std::string AppError::debug_text() const {
    std::string out = "Error { kind: ";
    out += error_kind_name(kind);
    if (os_code) {
        out += ", code: ";
        append_int(out, *os_code);
    }
    out += ", message: ";
    append_quoted(out, message);
    if (line) {
        out += ", line: ";
        append_uint(out, *line);
    }
    if (column) {
        out += ", column: ";
        append_uint(out, *column);
    }
    out += " }";
    return out;
}

std::string AppError::display_text() const {
    std::string out = message;
    if (os_code) {
        out += " (os error ";
        append_int(out, *os_code);
        out += ')';
    }
    return out;
}

}  // namespace qv
