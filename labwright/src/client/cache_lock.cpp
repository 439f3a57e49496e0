#include "client/cache_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "client/cache_files.hpp"
#include "protocol/os_error.hpp"

namespace lw {

CacheLock::~CacheLock() { release(); }

CacheLock& CacheLock::operator=(CacheLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void CacheLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

std::string cache_lock_path(const std::string& cache_path) { return cache_path + ".lock"; }

Result<CacheLock> lock_cache_file(const std::string& cache_path, std::chrono::milliseconds wait) {
    auto parent = parent_path(cache_path);
    if (!parent) return invalid_input("cache path has no parent");
    if (auto made = create_private_dirs(*parent); !made) return std::move(made).error();
    if (auto ok = check_private_dir(*parent); !ok) return std::move(ok).error();

    const std::string path = cache_lock_path(cache_path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return os_error(errno);
    CacheLock lock(fd);  // closes the descriptor on every way out below
    // Judged through the descriptor: the file that is locked is the file that was checked.
    struct stat meta {};
    if (::fstat(fd, &meta) != 0) return os_error(errno);
    if (auto ok = check_private_file(meta); !ok) return std::move(ok).error();

    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) return os_error(err);
        if (std::chrono::steady_clock::now() >= deadline)
            return ClientError::make(ErrorKind::would_block, cache_lock_busy_text);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace lw
