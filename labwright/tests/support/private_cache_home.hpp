// A cache folder of the test program's own: ctest runs each case as its own process, many at
// once, and the caches otherwise all land in one $HOME/.cache, where one case reads another's
// pending or workflow record. Cases that need a folder of their own still set one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace lw::test {

class PrivateCacheHome {
public:
    PrivateCacheHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lw-test-cache.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;  // the cases then use the caller's own
        dir_ = pattern;
        ::setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
    }
    ~PrivateCacheHome() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    PrivateCacheHome(const PrivateCacheHome&) = delete;
    PrivateCacheHome& operator=(const PrivateCacheHome&) = delete;

private:
    std::string dir_;
};

}  // namespace lw::test
