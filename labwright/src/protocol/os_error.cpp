/*
 * Turns an errno value into a ClientError by pairing a kind from a fixed table with a message
 * text. The text comes from the C library in a fixed locale, with two fallbacks should that locale
 * be unavailable, and the number is added at the end in each case.
 */
#include "protocol/os_error.hpp"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

#include "protocol/number_text.hpp"

namespace lw {

ErrorKind error_kind_from_errno(int error_number) {
    switch (error_number) {
        case ENOENT: return ErrorKind::not_found;
        case EACCES:
        case EPERM: return ErrorKind::permission_denied;
        case ECONNREFUSED: return ErrorKind::connection_refused;
        case ECONNRESET: return ErrorKind::connection_reset;
        case EPIPE: return ErrorKind::broken_pipe;
        // Linux gives EWOULDBLOCK the same number, so it lands here too, as does an expired socket
        // time-out.
        case EAGAIN: return ErrorKind::would_block;
        case ETIMEDOUT: return ErrorKind::timed_out;
        case EINTR: return ErrorKind::interrupted;
        case EEXIST: return ErrorKind::already_exists;
        case EADDRINUSE: return ErrorKind::address_in_use;
        case ENOTCONN: return ErrorKind::not_connected;
        case EINVAL: return ErrorKind::invalid_input;
        case ENOSYS: return ErrorKind::unsupported;
        case ENOMEM: return ErrorKind::out_of_memory;
        default: return ErrorKind::uncategorized;
    }
}

std::string os_error_text(int error_number) {
    // One "C" locale for the whole process: strerror() would follow the GUI's locale.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    std::string text;
    if (c_locale != static_cast<locale_t>(nullptr)) {
        text = strerror_l(error_number, c_locale);
    } else if (const char* known = strerrordesc_np(error_number)) {
        // This glibc description is not translated; it is null for an unknown number, which leads
        // to the last branch.
        text = known;
    } else {
        text = "Unknown error " + num::int_text(error_number);
    }
    text += " (os error ";
    num::append_int(text, error_number);
    text += ')';
    return text;
}

ClientError os_error(int error_number) {
    return ClientError::make(error_kind_from_errno(error_number), os_error_text(error_number));
}

}  // namespace lw
