// The program's few fatal conditions: the message on standard error, then the end.
#pragma once

#include <string_view>

namespace lw {

[[noreturn]] void fatal(std::string_view message);

}  // namespace lw
