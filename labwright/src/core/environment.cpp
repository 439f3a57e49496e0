/*
 * Reads variables through getenv behind a callable, and compares one with an expected text.
 */
#include "core/environment.hpp"

#include <cstdlib>

#include "protocol/utf8.hpp"

namespace lw {

EnvLookup process_env() {
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view does not promise, hence the copy.
        const char* value = std::getenv(std::string(name).c_str());
        if (!value || !utf8::is_valid(value)) return std::nullopt;
        return std::string(value);
    };
}

bool env_is(const EnvLookup& env, std::string_view name, std::string_view expected) {
    // Calling an empty std::function would throw.
    if (!env) return false;
    const std::optional<std::string> value = env(name);
    return value && *value == expected;
}

}  // namespace lw
