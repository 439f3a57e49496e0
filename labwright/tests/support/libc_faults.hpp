// Faults in libc calls for the cache file tests. A test program that links the lw_libc_faults
// objects is linked with --wrap for rename, open, fsync, flock, write, link, unlink, bind and nanosleep, so that
// every call to them from the code under test comes here first; with nothing set, the real
// call runs. The product has no switch for it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace lw::test {
inline namespace cache_support {

// Stands in for rename(2) while set; an empty function restores the real call.
void set_rename_stand_in(std::function<int(const char* from, const char* to)> stand_in);
// Runs `step` before each open(2) of exactly `path`, then opens for real; an empty function
// clears it. Opens that `step` makes itself go straight through.
void set_before_open(std::string path, std::function<void()> step);
// Stands in for fsync(2) while set; an empty function restores the real call.
void set_fsync_stand_in(std::function<int(int fd)> stand_in);

// Stands in for flock(2) while set; an empty function restores the real call.
void set_flock_stand_in(std::function<int(int fd, int operation)> stand_in);

// flock(2) fails with `error` for a scope, as on a file system that cannot lock (ENOLCK).
class FlockRefused {
public:
    explicit FlockRefused(int error);
    ~FlockRefused() { set_flock_stand_in({}); }
    FlockRefused(const FlockRefused&) = delete;
    FlockRefused& operator=(const FlockRefused&) = delete;
};

// fsync(2) is `fn` for a scope.
class FsyncSeam {
public:
    explicit FsyncSeam(std::function<int(int fd)> fn) { set_fsync_stand_in(std::move(fn)); }
    ~FsyncSeam() { set_fsync_stand_in({}); }
    FsyncSeam(const FsyncSeam&) = delete;
    FsyncSeam& operator=(const FsyncSeam&) = delete;
};

// Stands in for write(2) while set; an empty function restores the real call.
void set_write_stand_in(std::function<ssize_t(int fd, const void* bytes, std::size_t size)> stand_in);

// A full disk for a scope: every write(2) to a regular file fails with ENOSPC (creating a
// file and renaming one still work, as on a full tmpfs).
class DiskFull {
public:
    DiskFull();
    ~DiskFull() { set_write_stand_in({}); }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;
};

// Called before (`after` false) and after each open, write, fsync, flock, link, unlink and
// rename whose file's path holds ".lock" (a lock file, an owner file and the files it passes
// through), and each bind(2) to an abstract Unix socket name holding ".lock" (the lock's
// takeover gate), with the call's name; an empty function clears it.
void set_lock_call_watch(std::function<void(std::string_view call, bool after)> watch);

// Steps this process through its lock calls for a test that orders several processes' calls:
// before each lock call it writes "@{call} {file name}\n" to `said` (at each pause_point
// "@{name}\n") and waits for one byte on `go`. Once `go` is closed it runs on without pausing.
// While it pauses, a sleep (nanosleep(2), as a wait for the lock between tries makes) is a
// pause "@sleep" and takes no time.
void pause_at_lock_calls(int said, int go);
// A pause of the test's own, between lock calls, while pause_at_lock_calls is set.
void pause_point(std::string_view name);

// A stand-in for fsync(2) that fails a folder's with `error` and flushes every other file.
std::function<int(int fd)> failing_folder_fsync(int error);

}  // namespace cache_support
}  // namespace lw::test
