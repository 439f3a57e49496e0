// Byte rules shared by the JSON reader and writers: which string bytes need attention. Their
// UTF-8 validation and encoding are protocol/utf8.hpp's.
#pragma once

#include "protocol/utf8.hpp"

namespace lw {

// Bytes of a JSON string that are not copied as they are: control characters, the quotation
// mark, the backslash, and the lead and continuation bytes of non-ASCII characters (checked).
struct JsonStringBytes {
    unsigned char special[256];
    constexpr JsonStringBytes() : special() {
        for (int c = 0; c < 256; ++c) special[c] = (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) ? 1 : 0;
    }
};
inline constexpr JsonStringBytes json_string_bytes;

}  // namespace lw
