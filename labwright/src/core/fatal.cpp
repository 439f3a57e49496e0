#include "core/fatal.hpp"

#include <cstdlib>
#include <unistd.h>

namespace lw {

void fatal(std::string_view message) {
    // write(2) rather than stdio: this may run while another thread holds stdio's lock.
    std::string_view rest = message;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, "\n", 1);
    std::abort();
}

}  // namespace lw
