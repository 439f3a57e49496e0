// Small helpers for the cache tests: a private temporary directory, environment guards,
// scoped libc faults, and plain file access.
#pragma once

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/cache_files.hpp"
#include "temp_dir.hpp"
#include "libc_faults.hpp"

namespace lw::test {
// Test folders share one program: each helper header keeps its names apart, so that
// two hosts or folders of the same name never meet at link time.
inline namespace cache_support {

// Sets or unsets one variable for a scope.
class EnvGuard {
public:
    EnvGuard(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// rename(2) is `fn` for a scope (see libc_faults.hpp).
class RenameSeam {
public:
    explicit RenameSeam(std::function<int(const char*, const char*)> fn) { set_rename_stand_in(std::move(fn)); }
    ~RenameSeam() { set_rename_stand_in({}); }
    RenameSeam(const RenameSeam&) = delete;
    RenameSeam& operator=(const RenameSeam&) = delete;
};

// `fn` runs before each open(2) of `path` for a scope: after a load's checks of the file's
// metadata and before its open.
class BeforeOpenSeam {
public:
    BeforeOpenSeam(std::string path, std::function<void()> fn) { set_before_open(std::move(path), std::move(fn)); }
    ~BeforeOpenSeam() { set_before_open({}, {}); }
    BeforeOpenSeam(const BeforeOpenSeam&) = delete;
    BeforeOpenSeam& operator=(const BeforeOpenSeam&) = delete;
};

// Permission bits with set-id and sticky bits, without the file type.
inline unsigned mode_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0xFFFFu;
    return st.st_mode & 07777u;
}

inline std::vector<std::string> list_dir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace cache_support
}  // namespace lw::test
