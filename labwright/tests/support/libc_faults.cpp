#include "libc_faults.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <cstdarg>
#include <cstddef>
#include <mutex>
#include <utility>

namespace lw::test {
inline namespace cache_support {
namespace {

// An empty function means that nothing is set for that call. `open_path` and `before_open` change
// under one lock, so an open can't pair a new path with an old step.
struct Faults {
    std::mutex mutex;
    std::function<int(const char*, const char*)> rename_stand_in;
    std::string open_path;
    std::function<void()> before_open;
    std::function<int(int)> fsync_stand_in;
    std::function<int(int, int)> flock_stand_in;
    std::function<ssize_t(int, const void*, std::size_t)> write_stand_in;
    std::function<void(std::string_view, bool)> lock_call_watch;
};

// Built on first use, so a wrapped call made while other static objects are being constructed
// still finds it ready.
Faults& faults() {
    static Faults f;
    return f;
}

// `go` alone decides whether the process pauses: below 0 it does not.
struct Pauses {
    int said = -1, go = -1;
};

Pauses& pauses() {
    static Pauses p;
    return p;
}

bool pausing() { return pauses().go >= 0; }

// Set while a before-open step runs on this thread, so that its own opens are real ones.
thread_local bool in_before_open = false;

}  // namespace

void set_rename_stand_in(std::function<int(const char*, const char*)> stand_in) {
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().rename_stand_in = std::move(stand_in);
}

// The path is compared as text with the argument of open(2): another spelling of the same file
// does not match.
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

void set_write_stand_in(std::function<ssize_t(int, const void*, std::size_t)> stand_in) {
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().write_stand_in = std::move(stand_in);
}

void set_lock_call_watch(std::function<void(std::string_view, bool)> watch) {
    std::lock_guard<std::mutex> lock(faults().mutex);
    faults().lock_call_watch = std::move(watch);
}

FlockRefused::FlockRefused(int error) {
    set_flock_stand_in([error](int, int) {
        errno = error;
        return -1;
    });
}

namespace {

// Returns a copy, so the watch runs without the mutex and may itself call the setters.
std::function<void(std::string_view, bool)> lock_call_watch() {
    auto& f = faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.lock_call_watch;
}

// Looks at the whole path, so a file inside a folder named "x.lock.d" counts too.
bool is_lock_path(const char* path) { return path && std::string_view(path).find(".lock") != std::string_view::npos; }

// readlink(2) does not terminate its result, so the length comes from `n`. A descriptor that
// cannot be resolved gives an empty path, which counts as no lock file.
std::string fd_path(int fd) {
    char target[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The lock file a call is on, by its path or its descriptor; empty for another file.
std::string lock_file(const char* path) { return is_lock_path(path) ? std::string(path) : std::string(); }
std::string lock_file(int fd) {
    // Spares each write, fsync and flock the readlink when nobody is watching or stepping.
    if (!lock_call_watch() && !pausing()) return "";
    return lock_file(fd_path(fd).c_str());
}

// Runs `call` between the watch's two calls when a watch is set and the call is on a lock file,
// after the pause of a stepped process, which names the call and the file.
template <class Call>
auto watched(std::string_view name, const std::string& file, Call call) {
    // One copy serves both calls, so a watch cleared in between still gets its "after".
    const auto watch = file.empty() ? nullptr : lock_call_watch();
    // For "open" on "/c/ab.lock" the pause reads "open ab.lock"; without a slash, rfind gives
    // npos, npos + 1 is 0, and the whole name stays.
    if (!file.empty() && pausing()) pause_point(std::string(name) + " " + file.substr(file.rfind('/') + 1));
    if (watch) watch(name, false);
    const auto result = call();
    // The watch may make calls that change errno; the caller must see the value this call left.
    const int saved = errno;
    if (watch) watch(name, true);
    errno = saved;
    return result;
}

}  // namespace

}  // namespace cache_support
}  // namespace lw::test

extern "C" {

// With --wrap=link the linker sends calls of link to `__wrap_link` and resolves `__real_link` to
// libc's own. Both need C linkage for the names to match.
int __real_link(const char* from, const char* to);
int __wrap_link(const char* from, const char* to) {
    // Judged by the name being created, so linking a temporary file to a lock name counts.
    return lw::test::watched("link", lw::test::lock_file(to), [&] { return __real_link(from, to); });
}

int __real_unlink(const char* path);
int __wrap_unlink(const char* path) {
    return lw::test::watched("unlink", lw::test::lock_file(path), [&] { return __real_unlink(path); });
}

ssize_t __real_write(int fd, const void* bytes, size_t size);
ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
    std::function<ssize_t(int, const void*, std::size_t)> stand_in;
    {
        // This scope must end before lock_file(fd), which takes the same non-recursive mutex
        // through lock_call_watch() and would deadlock.
        auto& f = lw::test::faults();
        std::lock_guard<std::mutex> lock(f.mutex);
        stand_in = f.write_stand_in;
    }
    return lw::test::watched("write", lw::test::lock_file(fd),
                             [&] { return stand_in ? stand_in(fd, bytes, size) : __real_write(fd, bytes, size); });
}

int __real_flock(int fd, int operation);

int __wrap_flock(int fd, int operation) {
    std::function<int(int, int)> stand_in;
    {
        auto& f = lw::test::faults();
        std::lock_guard<std::mutex> lock(f.mutex);
        stand_in = f.flock_stand_in;
    }
    return lw::test::watched("flock", lw::test::lock_file(fd),
                             [&] { return stand_in ? stand_in(fd, operation) : __real_flock(fd, operation); });
}

int __real_fsync(int fd);

int __wrap_fsync(int fd) {
    std::function<int(int)> stand_in;
    {
        auto& f = lw::test::faults();
        std::lock_guard<std::mutex> lock(f.mutex);
        stand_in = f.fsync_stand_in;
    }
    return lw::test::watched("fsync", lw::test::lock_file(fd),
                             [&] { return stand_in ? stand_in(fd) : __real_fsync(fd); });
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
    // Judged by the source name: a rename from a path without ".lock" onto a lock file is not
    // watched.
    return lw::test::watched("rename", lw::test::lock_file(from),
                             [&] { return stand_in ? stand_in(from, to) : __real_rename(from, to); });
}

int __wrap_open(const char* path, int flags, ...) {
    // The mode argument is there only when the call may create a file.
    int mode = 0;
    // O_TMPFILE includes the bits of O_DIRECTORY, so all its bits are compared; a test for any bit
    // would read a missing argument when a folder is opened.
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
            // Copied, so the step can clear or replace itself while it runs.
            if (f.before_open && f.open_path == path) step = f.before_open;
        }
        if (step) {
            // Without the flag, a step that opens the same path would start itself again without
            // end. The flag is per thread, so opens on other threads still run the step.
            lw::test::in_before_open = true;
            step();
            lw::test::in_before_open = false;
        }
    }
    return lw::test::watched("open", lw::test::lock_file(path), [&] { return __real_open(path, flags, mode); });
}

int __real_bind(int fd, const sockaddr* address, socklen_t size);
int __wrap_bind(int fd, const sockaddr* address, socklen_t size) {
    // An abstract name: sun_path starts with a 0 byte and runs to `size`.
    std::string gate;
    // Needs at least two bytes of name, the leading 0 and one more, which leaves out unnamed
    // sockets.
    if (address && address->sa_family == AF_UNIX && size > offsetof(sockaddr_un, sun_path) + 1) {
        const auto* unix_address = reinterpret_cast<const sockaddr_un*>(address);
        // Built with an explicit length, because as a C string a name that starts with 0 would be
        // empty.
        const std::string name(unix_address->sun_path, size - offsetof(sockaddr_un, sun_path));
        if (name[0] == '\0') gate = lw::test::lock_file(name.c_str() + 1);
    }
    return lw::test::watched("bind", gate, [&] { return __real_bind(fd, address, size); });
}

int __real_nanosleep(const timespec* wanted, timespec* left);
int __wrap_nanosleep(const timespec* wanted, timespec* left) {
    // A process stepped through its calls waits for the test, not for the clock.
    if (lw::test::pausing()) {
        lw::test::pause_point("sleep");
        return 0;
    }
    return __real_nanosleep(wanted, left);
}

}  // extern "C"

namespace lw::test {
inline namespace cache_support {

void pause_point(std::string_view name) {
    Pauses& p = pauses();
    if (p.go < 0) return;
    const std::string line = "@" + std::string(name) + "\n";
    char c = 0;
    if (__real_write(p.said, line.data(), line.size()) != static_cast<ssize_t>(line.size()) || ::read(p.go, &c, 1) != 1)
        p.go = -1;  // the test let go: run on
}

// The descriptors stay the caller's: nothing here closes them.
void pause_at_lock_calls(int said, int go) {
    pauses() = Pauses{said, go};
}

DiskFull::DiskFull() {
    set_write_stand_in([](int fd, const void* bytes, std::size_t size) -> ssize_t {
        struct stat meta {};
        // Pipes and sockets still work, and a descriptor that fstat rejects gets its error from
        // the real write.
        if (::fstat(fd, &meta) == 0 && S_ISREG(meta.st_mode)) {
            errno = ENOSPC;
            return -1;
        }
        return __real_write(fd, bytes, size);
    });
}

// Only builds the function; it takes effect once given to set_fsync_stand_in() or FsyncSeam.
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
