/*
 * Builds error values and renders them as text. The factories fill in only the fields that apply
 * to their source, and the text functions decide what to print by which optional fields are set.
 * The debug form sends the message through a quoting pass that decodes it as UTF-8 one character
 * at a time, while the display form adds at most the errno to the message.
 */
#include "model/error.hpp"

#include <cerrno>
#include <cstring>

#include "model/number_text.hpp"
#include "model/sanitize.hpp"
#include "term/width.hpp"

namespace qv {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Characters a terminal could act on.
bool needs_escape(char32_t c) { return term::is_refused_char(c); }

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
        const std::size_t len = decode_utf8(s, i, c);
        // A length of 0 means no valid sequence starts here. Exactly one byte is written and
        // skipped, so the loop always advances and decoding starts afresh at the next byte; 0xFF
        // becomes \xff.
        if (len == 0) {
            // Without the cast, a byte above 0x7F could be negative where char is signed, and the
            // shift would then index before the start of kHex.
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

// Several codes share a kind, so the number itself is kept in os_code. Pass errno as saved right
// after the failing call, since later library calls may change it.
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

// The kind stays Other, so a set line and column are what mark a reader error.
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
    // Tests presence, not value, so a stored code of 0 is still printed.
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
