// Faults in two libc calls for the cache file tests. This test program is linked with
// --wrap=rename and --wrap=open, so that every call to either from the code under test
// comes here first; with nothing set, the real call runs. The product has no switch for it.
#pragma once

#include <functional>
#include <string>

namespace lw::test {
inline namespace cache_support {

// Stands in for rename(2) while set; an empty function restores the real call.
void set_rename_stand_in(std::function<int(const char* from, const char* to)> stand_in);
// Runs `step` before each open(2) of exactly `path`, then opens for real; an empty function
// clears it. Opens that `step` makes itself go straight through.
void set_before_open(std::string path, std::function<void()> step);

}  // namespace cache_support
}  // namespace lw::test
