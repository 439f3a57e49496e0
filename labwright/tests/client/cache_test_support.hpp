// Small helpers for the cache tests: a private temporary directory, environment and seam
// guards, and plain file access.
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

namespace lw::test {
// Test folders share one program: each helper header keeps its names apart, so that
// two hosts or folders of the same name never meet at link time.
inline namespace cache_support {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/lw-cache-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // Depth first, never following links.
        ::nftw(
            path_.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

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

class RenameSeam {
public:
    explicit RenameSeam(std::function<int(const char*, const char*)> fn) { cache_testing::set_rename(std::move(fn)); }
    ~RenameSeam() { cache_testing::set_rename({}); }
    RenameSeam(const RenameSeam&) = delete;
    RenameSeam& operator=(const RenameSeam&) = delete;
};

class BeforeOpenSeam {
public:
    explicit BeforeOpenSeam(std::function<void()> fn) { cache_testing::set_before_open(std::move(fn)); }
    ~BeforeOpenSeam() { cache_testing::set_before_open({}); }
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
