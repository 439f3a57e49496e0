#include "libc_faults.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <cstdarg>
#include <mutex>
#include <utility>

namespace lw::test {
inline namespace cache_support {
namespace {

struct Faults {
    std::mutex mutex;
    std::function<int(const char*, const char*)> rename_stand_in;
    std::string open_path;
    std::function<void()> before_open;
    std::function<int(int)> fsync_stand_in;
    std::function<int(int, int)> flock_stand_in;
};

Faults& faults() {
    static Faults f;
    return f;
}

// Set while a before-open step runs on this thread, so that its own opens are real ones.
thread_local bool in_before_open = false;

}  // namespace

void set_rename_stand_in(std::function<int(const char*, const char*)> stand_in) {
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().rename_stand_in = std::move(stand_in);
}

void set_before_open(std::string path, std::function<void()> step) {
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().open_path = std::move(path);
    faults().before_open = std::move(step);
}

void set_fsync_stand_in(std::function<int(int)> stand_in) {
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().fsync_stand_in = std::move(stand_in);
}

void set_flock_stand_in(std::function<int(int, int)> stand_in) {
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().flock_stand_in = std::move(stand_in);
}

FlockRefused::FlockRefused(int error) {
    set_flock_stand_in([error](int, int) {
        errno = error;
        return -1;
    });
}

}  // namespace cache_support
}  // namespace lw::test

extern "C" {

int __real_flock(int fd, int operation);

int __wrap_flock(int fd, int operation) {
    std::function<int(int, int)> stand_in;
    {
        auto& f = lw::test::faults();
        std::lock_guard<std::mutex> lock(f.mutex);
        stand_in = f.flock_stand_in;
    }
    return stand_in ? stand_in(fd, operation) : __real_flock(fd, operation);
}

int __real_fsync(int fd);

int __wrap_fsync(int fd) {
    std::function<int(int)> stand_in;
    {
        auto& f = lw::test::faults();
        std::lock_guard<std::mutex> lock(f.mutex);
        stand_in = f.fsync_stand_in;
    }
    return stand_in ? stand_in(fd) : __real_fsync(fd);
}

int __real_rename(const char* from, const char* to);
int __real_open(const char* path, int flags, ...);

int __wrap_rename(const char* from, const char* to) {
    std::function<int(const char*, const char*)> stand_in;
    {
        auto& f = lw::test::faults();
        std::lock_guard<std::mutex> lock(f.mutex);
        stand_in = f.rename_stand_in;
    }
    return stand_in ? stand_in(from, to) : __real_rename(from, to);
}

int __wrap_open(const char* path, int flags, ...) {
    // The mode argument is there only when the call may create a file.
    int mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, int);
        va_end(args);
    }
    if (!lw::test::in_before_open) {
        std::function<void()> step;
        {
            auto& f = lw::test::faults();
            std::lock_guard<std::mutex> lock(f.mutex);
            if (f.before_open && f.open_path == path) step = f.before_open;
        }
        if (step) {
            lw::test::in_before_open = true;
            step();
            lw::test::in_before_open = false;
        }
    }
    return __real_open(path, flags, mode);
}

}  // extern "C"

namespace lw::test {
inline namespace cache_support {

std::function<int(int)> failing_folder_fsync(int error) {
    return [error](int fd) {
        struct stat meta {};
        if (::fstat(fd, &meta) == 0 && S_ISDIR(meta.st_mode)) {
            errno = error;
            return -1;
        }
        return __real_fsync(fd);
    };
}

}  // namespace cache_support
}  // namespace lw::test
