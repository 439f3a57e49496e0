// Errors of the operating system as ClientError values: the system's own kind and its
// text for the error number followed by " (os error N)", e.g.
// "No such file or directory (os error 2)". The text is the C library's message in the
// "C" locale, whatever locale the GUI has set.
#pragma once

#include <string>

#include "protocol/error.hpp"

namespace lw {

// The kind an error number belongs to; numbers without a kind of their own are uncategorized.
ErrorKind error_kind_from_errno(int error_number);

// "{text} (os error N)".
std::string os_error_text(int error_number);

ClientError os_error(int error_number);

}  // namespace lw
