// The advisory lock that makes one load-to-save sequence on a cache file exclusive among all
// labwright windows and processes of the user. Without it two writers that load the same
// file, change it and save it lose whichever key the earlier save held, and a retry then
// makes a second key for a request that may already have reached the service.
//
// The lock is flock(2) on a lock file beside the cache file ("{cache file}.lock", mode 0600 in
// the private cache folder), never on the cache file itself: a save renames a new file over
// the cache file, so a lock on the old inode would guard nothing. The kernel drops the lock
// when its holder ends, a killed process included. The cache files' format is untouched.
#pragma once

#include <chrono>
#include <string>

#include "protocol/error.hpp"

namespace lw {

// How long a second writer waits for the lock before it gives up.
inline constexpr std::chrono::milliseconds cache_lock_wait{3000};

// would_block, with this text, when the wait ran out.
inline constexpr const char* cache_lock_busy_text =
    "cache file is in use by another labwright window or process; try again when its step ends";

// Holds the lock until destroyed or released. Move-only.
class CacheLock {
public:
    CacheLock() = default;
    explicit CacheLock(int fd) : fd_(fd) {}
    ~CacheLock();
    CacheLock(CacheLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    CacheLock& operator=(CacheLock&& other) noexcept;
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

// "{cache_path}.lock".
std::string cache_lock_path(const std::string& cache_path);

// Creates the cache folder (0700) when it is missing, checks that it is private, opens or
// creates the lock file (0600, no link followed, checked like a cache file) and takes an
// exclusive lock, retrying until `wait` has passed. Two locks of one process on one file
// exclude each other as well, so two windows of one process are covered too.
Result<CacheLock> lock_cache_file(const std::string& cache_path, std::chrono::milliseconds wait = cache_lock_wait);

}  // namespace lw
