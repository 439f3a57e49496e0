#include "model/error.hpp"

#include <cerrno>
#include <cstring>

#include "model/number_text.hpp"

namespace qv {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Length of the valid UTF-8 character at s[i] and its code point, or 0 for an invalid byte.
std::size_t utf8_char_at(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2; cp = b0 & 0x1F; min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3; cp = b0 & 0x0F; min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4; cp = b0 & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Characters a terminal could act on: C0 and C1 controls, DEL, and the bidirectional
// overrides and isolates that reorder what follows them.
constexpr bool needs_escape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void append_code_point_escape(std::string& out, char32_t c) {
    out += "\\u{";
    bool started = false;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned digit = (c >> shift) & 0xF;
        if (digit == 0 && !started && shift > 0) continue;
        started = true;
        out += kHex[digit];
    }
    out += '}';
}

// Writes `s` as a quoted, escaped text so that the debug form stays on one line and no
// byte of it (the message may quote the session file) reaches the terminal as a control:
// controls as \u{..}, bytes that are not UTF-8 as \x...
void append_quoted(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const std::size_t len = utf8_char_at(s, i, c);
        if (len == 0) {
            const auto b = static_cast<unsigned char>(s[i]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            ++i;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (needs_escape(c)) {
                    append_code_point_escape(out, c);
                } else {
                    out.append(s.substr(i, len));
                }
        }
        i += len;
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
