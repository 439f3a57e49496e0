// How the workbench reads its environment variables: exactly (case-sensitive, no trimming),
// with a value that is not valid UTF-8 counting as absent. The lookup is a value so that
// tests hand the workbench an environment of their own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lw {

using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment (getenv), invalid UTF-8 read as absent.
EnvLookup process_env();

// Whether the variable is present and byte-equal to `expected`.
bool env_is(const EnvLookup& env, std::string_view name, std::string_view expected);

}  // namespace lw
