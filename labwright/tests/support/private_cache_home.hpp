// A cache folder of the test program's own: ctest runs each case as its own process, many at
// once, and the caches otherwise all land in one $HOME/.cache, where one case reads another's
// pending or workflow record. Cases that need a folder of their own still set one.
#pragma once

#include <cstdlib>

#include "temp_dir.hpp"

namespace lw::test {

class PrivateCacheHome {
public:
    PrivateCacheHome() { ::setenv("XDG_CACHE_HOME", dir_.path().c_str(), 1); }

private:
    TempDir dir_;
};

}  // namespace lw::test
