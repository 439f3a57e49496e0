// A private folder under the temporary directory, removed with its contents (links removed,
// never followed) when the scope ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lw::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lw-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = std::move(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Makes `path` (0600) a file `bytes` long: written through with 'x', or, `sparse`, its length
// alone set, so it holds (almost) no blocks. False when it cannot be made.
inline bool make_file_of_length(const std::string& path, off_t bytes, bool sparse) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool made = false;
    if (sparse) {
        made = ::ftruncate(fd, bytes) == 0;
    } else {
        const std::string text(static_cast<std::size_t>(bytes), 'x');
        made = ::write(fd, text.data(), text.size()) == bytes;
    }
    return ::close(fd) == 0 && made;
}

}  // namespace lw::test
