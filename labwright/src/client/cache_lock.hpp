// The advisory lock that makes one load-to-save sequence on a cache file exclusive among all
// labwright windows and processes of the user. Without it two writers that load the same
// file, change it and save it lose whichever key the earlier save held, and a retry then
// makes a second key for a request that may already have reached the service.
//
// The lock is flock(2) on a lock file beside the cache file ("{cache file}.lock", mode 0600 in
// the private cache folder), never on the cache file itself: a save renames a new file over
// the cache file, so a lock on the old inode would guard nothing. The kernel drops the lock
// when its holder ends, a killed process included. The cache files' format is untouched.
//
// A file system that cannot lock (NFS without its lock daemon answers flock with ENOLCK) has
// the one lock every such file system gives instead: the exclusive creation of an owner file
// beside the lock file ("{cache file}.lock.owner", 0600), written and flushed as a draft and
// then made in one step by a hard link, so no one ever reads a half-written owner, even after
// a power cut. Every holder takes both, flock first where
// it works and then the owner file, so a process whose flock answered ENOLCK and one whose
// flock works still exclude each other (two machines on one NFS folder, one mounted without
// its lock daemon); the one order leaves no two holders waiting for each other. Where links
// cannot be made at all and flock works, flock alone is the lock, as no process could hold
// the owner file there. It names its holder (process id, that
// process's start time, the machine's boot id and host name) and is removed when the lock is
// released. A killed holder cannot remove it, so an owner file whose process is gone on this
// machine (no such process, another process of the same id, a zombie, or another boot), or one
// that names no holder at all (it does not parse), is stale and is taken over, in one step at a
// gate of this machine, so that only the very file judged stale is ever removed (see
// try_owner_file); the drafts and second names a kill leaves beside it are cleared by the next
// holder. An owner file
// is of this machine when it names this boot, whatever host name it gives (the host may have
// been renamed since), or, without a boot, this host. One of another boot and another host
// cannot be told from another machine's, and the refusal says which file to remove once no
// labwright runs there. An owner file that cannot be written for want of space refuses the
// lock, flock held or not, saying that the disk is full: a holder of flock alone would be
// invisible to a process without flock, which can make its owner file as soon as space comes back.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>

#include "protocol/error.hpp"

namespace lw {

// How long a second writer waits for the lock before it gives up.
inline constexpr std::chrono::milliseconds cache_lock_wait{3000};

// would_block, with this text, when the wait ran out.
inline constexpr const char* cache_lock_busy_text =
    "cache file is in use by another labwright window or process; try again when its step ends";

// would_block, with this text, when the wait ran out on an owner file written on another host.
std::string cache_lock_foreign_text(const std::string& owner_path, const std::string& host);

// The owner file this process made: removed on release only while it is still that file.
struct CacheLockOwner {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
};

// Holds the lock until destroyed or released. Move-only.
class CacheLock {
public:
    CacheLock() = default;
    explicit CacheLock(int fd) : fd_(fd) {}
    explicit CacheLock(CacheLockOwner owner) : owner_(std::move(owner)) {}
    ~CacheLock();
    CacheLock(CacheLock&& other) noexcept;
    CacheLock& operator=(CacheLock&& other) noexcept;
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

    bool held() const { return fd_ >= 0 || !owner_.path.empty(); }
    void release();
    // The owner file made while flock is held: released with it.
    void add_owner(CacheLockOwner owner) { owner_ = std::move(owner); }

private:
    int fd_ = -1;            // the lock file, flock held
    CacheLockOwner owner_;   // and the owner file this holder made
};

// "{cache_path}.lock".
std::string cache_lock_path(const std::string& cache_path);
// "{cache_path}.lock.owner".
std::string cache_lock_owner_path(const std::string& cache_path);

// Creates the cache folder (0700) when it is missing, checks that it is private, opens or
// creates the lock file (0600, no link followed, checked like a cache file) and takes an
// exclusive lock, retrying until `wait` has passed: flock, unless it answers ENOLCK, then the
// owner file, within the same wait. Two locks of one process on one file exclude each other
// as well, so two windows of one process are covered too.
Result<CacheLock> lock_cache_file(const std::string& cache_path, std::chrono::milliseconds wait = cache_lock_wait);

}  // namespace lw
