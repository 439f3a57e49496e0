#include "client/cache_lock.hpp"

#include <fcntl.h>
#include <signal.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cerrno>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "client/cache_files.hpp"
#include "protocol/fd.hpp"
#include "protocol/number_text.hpp"
#include "protocol/os_error.hpp"

namespace lw {

CacheLock::~CacheLock() { release(); }

CacheLock::CacheLock(CacheLock&& other) noexcept : fd_(other.fd_), owner_(std::move(other.owner_)) {
    other.fd_ = -1;
    other.owner_ = {};
}

CacheLock& CacheLock::operator=(CacheLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        owner_ = std::move(other.owner_);
        other.fd_ = -1;
        other.owner_ = {};
    }
    return *this;
}

void CacheLock::release() {
    // The owner file first, then flock: a holder is never seen without the one taken first.
    if (!owner_.path.empty()) {
        // Still ours while we hold it (no one removes the file of a live holder), so it is
        // found at its name; the check is for a file removed by hand.
        struct stat meta {};
        if (::lstat(owner_.path.c_str(), &meta) == 0 && meta.st_dev == owner_.device && meta.st_ino == owner_.inode)
            ::unlink(owner_.path.c_str());
        owner_ = {};
    }
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

std::string cache_lock_path(const std::string& cache_path) { return cache_path + ".lock"; }
std::string cache_lock_owner_path(const std::string& cache_path) { return cache_lock_path(cache_path) + ".owner"; }

std::string cache_lock_foreign_text(const std::string& owner_path, const std::string& host) {
    return "cache file is in use by a labwright process on host " + host +
           ", which this machine cannot check; remove " + owner_path + " once no labwright step runs there";
}

namespace {

// A small file read whole (up to 4 KiB) from its descriptor, none when it cannot be read.
std::optional<std::string> read_small(int fd) {
    std::string text(4096, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

std::optional<std::string> read_small(const std::string& path) {
    const Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd() < 0) return std::nullopt;
    return read_small(fd.fd());
}

std::string first_line(std::string text) {
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

// Field 22 of /proc/{pid}/stat, the process's start in clock ticks since boot: with the pid,
// one process of this boot. None when there is no such process, or only its exit status is
// left (a zombie not yet reaped, which holds no lock and runs no step).
std::optional<std::string> process_start(long pid) {
    const auto stat = read_small("/proc/" + num::int_text(pid) + "/stat");
    if (!stat) return std::nullopt;
    // The command name (field 2) may hold spaces and parentheses; the fields after it do not.
    std::size_t at = stat->rfind(')');
    if (at == std::string::npos || at + 2 >= stat->size()) return std::nullopt;
    if (const char state = (*stat)[at + 2]; state == 'Z' || state == 'X' || state == 'x') return std::nullopt;
    for (int field = 2; field < 22; ++field) {
        at = stat->find(' ', at + 1);
        if (at == std::string::npos) return std::nullopt;
    }
    const std::size_t end = stat->find(' ', at + 1);
    return stat->substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

std::string boot_id() { return first_line(read_small("/proc/sys/kernel/random/boot_id").value_or("")); }

std::string host_name() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

struct OwnerText {
    long pid = 0;
    std::string start, boot, host;
};

std::string owner_text(const OwnerText& o) {
    return "pid " + num::int_text(o.pid) + "\nstart " + o.start + "\nboot " + o.boot + "\nhost " + o.host + "\n";
}

std::optional<OwnerText> parse_owner(const std::string& text) {
    OwnerText o;
    bool has_pid = false, has_host = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return std::nullopt;  // written whole, so it ends with a line feed
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) return std::nullopt;
        const std::string name = line.substr(0, space), value = line.substr(space + 1);
        if (name == "pid") {
            const auto pid = num::parse_uint(value);
            if (!pid || *pid == 0 || *pid > 0x7fffffffu) return std::nullopt;
            o.pid = static_cast<long>(*pid);
            has_pid = true;
        } else if (name == "start") {
            o.start = value;
        } else if (name == "boot") {
            o.boot = value;
        } else if (name == "host") {
            o.host = value;
            has_host = true;
        }
    }
    if (!has_pid || !has_host) return std::nullopt;
    return o;
}

// The host as a refusal may show it: printable ASCII, at most 64 bytes.
std::string shown_host(const std::string& host) {
    std::string shown;
    for (const char c : host)
        if (c > ' ' && c < 0x7f && shown.size() < 64) shown += c;
    return shown.empty() ? "(unknown)" : shown;
}

// Read each time: a forked child is another holder.
OwnerText this_process() {
    OwnerText o;
    o.pid = static_cast<long>(::getpid());
    o.start = process_start(o.pid).value_or("");
    o.boot = boot_id();
    o.host = host_name();
    return o;
}

// Whether an owner file was written on this machine: its boot is this boot (a host renamed
// since keeps its boot id), or, where a boot is not known, its host is this host. One of another
// boot and host cannot be told from another machine's.
bool written_here(const OwnerText& owner, const OwnerText& me) {
    if (!owner.boot.empty() && owner.boot == me.boot) return true;
    return owner.host == me.host;
}

// Whether the process an owner file names has gone, judged on this machine.
bool owner_gone(const OwnerText& owner, const OwnerText& me) {
    if (!owner.boot.empty() && !me.boot.empty() && owner.boot != me.boot) return true;
    if (!me.start.empty()) {
        const auto start = process_start(owner.pid);
        return !start || *start != owner.start;
    }
    // No /proc: the process id alone.
    return ::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH;
}

// Whether a process of this machine with this id is gone, by its id alone (a draft's name
// holds no start): a process of that id that runs, even another, counts as there.
bool pid_gone(long pid) {
    if (::access("/proc/self/stat", F_OK) == 0) return !process_start(pid);
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The host as a draft's name carries it: letters, digits, '.', '-' and '_', at most 64 bytes.
std::string host_in_name(const std::string& host) {
    std::string name;
    for (const char c : host.substr(0, 64))
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
                    ? c
                    : '_';
    return name;
}

// The file an owner file is written as before it is linked to its own name, beside it:
// "{owner}.draft-{pid}-{n}@{host}". A kill leaves it behind; the next holder clears it.
std::string draft_name(const std::string& path, const OwnerText& me, unsigned n) {
    return path + ".draft-" + num::int_text(me.pid) + "-" + num::uint_text(n) + "@" + host_in_name(me.host);
}

struct PassingWriter {
    long pid = 0;
    std::string host;
};

// The writer a draft's name gives (`name` after "{owner}."); none for another name.
std::optional<PassingWriter> passing_writer(std::string_view name) {
    constexpr std::string_view kind = "draft-";
    if (!name.starts_with(kind)) return std::nullopt;
    name.remove_prefix(kind.size());
    const std::size_t dash = name.find('-'), at = name.find('@');
    if (dash == std::string_view::npos || at == std::string_view::npos || dash > at) return std::nullopt;
    const auto pid = num::parse_uint(std::string(name.substr(0, dash)));
    if (!pid || *pid == 0 || *pid > 0x7fffffffu) return std::nullopt;
    return PassingWriter{static_cast<long>(*pid), std::string(name.substr(at + 1))};
}

// Removes what killed holders left beside the owner file `path`, which this process now holds:
// a draft, a second name of a stale owner file. Each goes only when
// the process it names (by its text, or by its name while it is not whole yet) is gone from
// this machine; a live process's draft and one of another host stay, and block nothing.
void clear_leftovers(const std::string& path, const CacheLockOwner& mine, const OwnerText& me) {
    const auto dir = parent_path(path);
    if (!dir) return;
    const std::string prefix = path.substr(dir->empty() ? 0 : dir->size() + 1) + ".";
    DIR* folder = ::opendir(dir->empty() ? "." : dir->c_str());
    if (!folder) return;
    std::vector<std::string> gone;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const std::string full = join_path(*dir, name);
        const Fd fd(::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat meta {};
        if (fd.fd() < 0 || ::fstat(fd.fd(), &meta) != 0 || !S_ISREG(meta.st_mode) || meta.st_uid != ::geteuid() ||
            (meta.st_dev == mine.device && meta.st_ino == mine.inode))
            continue;
        const auto text = read_small(fd.fd());
        const auto owner = text ? parse_owner(*text) : std::nullopt;
        bool left = false;
        if (owner) {
            left = written_here(*owner, me) && owner_gone(*owner, me);
        } else if (const auto writer = passing_writer(name.substr(prefix.size()))) {
            left = writer->host == host_in_name(me.host) && pid_gone(writer->pid);
        }
        if (left) gone.push_back(full);
    }
    ::closedir(folder);
    for (const std::string& file : gone) ::unlink(file.c_str());
}

struct Attempt {
    // no_links: the folder's file system makes no hard links; no_space: the owner file cannot
    // be written for want of space (`error`).
    enum Outcome { taken, busy, foreign, again, no_links, no_space } outcome = busy;
    CacheLockOwner owner;
    std::string foreign_host;
    int error = 0;
};

bool out_of_space(int error) { return error == ENOSPC || error == EDQUOT; }

// The owner file's own checks: a regular private file of ours. A second name is allowed: the
// draft it was linked from has one until its holder removes it, and a kill in between leaves it.
Result<void> check_owner_file(struct stat meta, const std::string& path) {
    meta.st_nlink = 1;
    return check_private_file(meta, path);
}

// The draft, written whole and flushed before it is linked, so that an owner file that can be
// seen is whole even after a power cut. 0, or the error number.
int write_draft(const std::string& draft, const OwnerText& me) {
    Fd fd(::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.fd() < 0) return errno;
    int error = 0;
    if (auto written = write_all(fd.fd(), owner_text(me)); !written)
        error = written.error().kind == ErrorKind::write_zero ? EIO : errno;
    else if (::fsync(fd.fd()) != 0)
        error = errno;
    if (error != 0) ::unlink(draft.c_str());
    return error;
}

// The gate of this machine's takeovers of one owner file: an abstract Unix socket named after
// the lock file (its device and inode, so that every path to it names one gate), bound while a
// stale owner file is checked once more and removed. The kernel lets the name go when its
// socket is closed, a killed process's included, so the gate itself is never left stale. None
// when another process holds it; an error when no socket can be made.
Result<std::optional<Fd>> take_takeover_gate(dev_t device, ino_t inode) {
    Fd gate(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (gate.fd() < 0) return os_error(errno);
    const std::string name = "labwright-" + num::uint_text(::geteuid()) + "-" + num::uint_text(device) + "-" +
                             num::uint_text(inode) + ".lock.takeover";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    name.copy(address.sun_path + 1, sizeof address.sun_path - 1);  // sun_path[0] stays 0: abstract
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(gate.fd(), reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        if (errno == EADDRINUSE) return std::optional<Fd>();
        return os_error(errno);
    }
    return std::optional<Fd>(std::move(gate));
}

// What an owner file is: its inode and its text, as read through one descriptor.
struct SeenOwner {
    struct stat meta {};
    std::optional<std::string> text;
};

// The owner file at `path` now, checked as ours; none when there is none.
Result<std::optional<SeenOwner>> see_owner_file(const std::string& path) {
    const Fd held(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (held.fd() < 0) {
        if (errno == ENOENT) return std::optional<SeenOwner>();
        return os_error(errno);
    }
    SeenOwner seen;
    if (::fstat(held.fd(), &seen.meta) != 0) return os_error(errno);
    if (auto ok = check_owner_file(seen.meta, path); !ok) return std::move(ok).error();
    seen.text = read_small(held.fd());
    return std::optional<SeenOwner>(std::move(seen));
}

// One try at the owner file: made, held by a live process (or one elsewhere), or a stale
// one taken away, so try again at once.
//
// Taking a stale owner file away is one step. The name alone cannot say which file a removal
// hits: a process that judged a file stale and removed the name later could remove, or move
// aside, a file another process linked in the meantime, and while that file is away a third
// process takes the lock beside its live holder. So a stale file is removed only under the
// takeover gate, and only after it has been read again there and is still the file judged
// (same device, inode and text; the text also tells a new file on a reused inode, since no
// new owner file names a gone process). Why that removes only the judged file, whatever the
// order of the processes' calls: from that second reading to the unlink, the name can change
// only by the removal of the file it names, and nobody else can remove it. Its holder is gone
// (gone stays gone: the pid and start name one process, the boot one boot) and so never
// releases it; no other process of this machine is at the gate; a process of another machine
// judges a file of this machine foreign and never removes it; and a new owner file is only
// ever linked where there is none, a link never replacing a name. A release removes its own
// file the same way: its holder lives, so no one else removes its file, and it is still at its
// name when the release checks it (same device and inode) and unlinks it. Hence the lock is
// held by at most one process at a time, and a file that names a live process is the lock
// that process holds.
Result<Attempt> try_owner_file(const std::string& path, dev_t lock_device, ino_t lock_inode) {
    static std::atomic<unsigned> made{0};
    const OwnerText me = this_process();
    const unsigned n = made++;
    const std::string draft = draft_name(path, me, n);
    if (const int error = write_draft(draft, me); error != 0) {
        if (out_of_space(error)) return Attempt{Attempt::no_space, {}, {}, error};
        return os_error(error);
    }
    struct stat meta {};
    const int linked = ::link(draft.c_str(), path.c_str());
    const int link_error = errno;
    // Over NFS a link whose answer was lost may fail while it was made: two links tell.
    const bool made_it = ::lstat(draft.c_str(), &meta) == 0 && (linked == 0 || meta.st_nlink == 2);
    ::unlink(draft.c_str());
    if (made_it) {
        CacheLockOwner owner{path, meta.st_dev, meta.st_ino};
        clear_leftovers(path, owner, me);
        return Attempt{Attempt::taken, std::move(owner), {}};
    }
    if (linked != 0 && (link_error == EPERM || link_error == EOPNOTSUPP || link_error == ENOTSUP))
        return Attempt{Attempt::no_links, {}, {}};
    if (linked != 0 && out_of_space(link_error)) return Attempt{Attempt::no_space, {}, {}, link_error};
    if (linked == 0 || link_error != EEXIST) return os_error(linked == 0 ? EIO : link_error);

    // Held: by whom.
    auto judged = see_owner_file(path);
    if (!judged) return std::move(judged).error();
    if (!*judged) return Attempt{Attempt::again, {}, {}};  // released meanwhile
    // A read that fails says nothing of the file (over NFS it may be one removed meanwhile): it
    // is held until it reads.
    if (!(*judged)->text) return Attempt{Attempt::busy, {}, {}};
    // Owner files are linked into place whole and flushed, so one that does not parse (empty or
    // cut short by a crash of an earlier build) names no holder at all: stale.
    const auto owner = parse_owner(*(*judged)->text);
    if (owner && !written_here(*owner, me)) return Attempt{Attempt::foreign, {}, shown_host(owner->host)};
    if (owner && !owner_gone(*owner, me)) return Attempt{Attempt::busy, {}, {}};

    // Stale: removed at the gate if it is still the file judged; otherwise it is judged again.
    auto gate = take_takeover_gate(lock_device, lock_inode);
    if (!gate) return std::move(gate).error();
    if (!*gate) return Attempt{Attempt::busy, {}, {}};  // another process is taking it away
    auto now = see_owner_file(path);
    if (!now) return std::move(now).error();
    if (*now && (*now)->meta.st_dev == (*judged)->meta.st_dev && (*now)->meta.st_ino == (*judged)->meta.st_ino &&
        (*now)->text == (*judged)->text && ::unlink(path.c_str()) != 0 && errno != ENOENT)
        return os_error(errno);
    return Attempt{Attempt::again, {}, {}};
}

}  // namespace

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
    if (auto ok = check_private_file(meta, path); !ok) return std::move(ok).error();

    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool no_flock = false;
    bool flocked = false;
    std::string foreign_host;
    int stale_taken = 0;  // in a row: a stale file taken away is tried again at once
    for (;;) {
        if (!no_flock && !flocked) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                flocked = true;
                continue;
            }
            const int err = errno;
            if (err == EINTR) continue;
            if (err == ENOLCK) {
                no_flock = true;
                lock.release();
                continue;
            }
            if (err != EWOULDBLOCK) return os_error(err);
        } else {
            // Held under flock or not, the owner file as well: a process whose flock answers
            // ENOLCK sees only this.
            auto attempt = try_owner_file(cache_lock_owner_path(cache_path), meta.st_dev, meta.st_ino);
            if (!attempt) return std::move(attempt).error();
            if (attempt->outcome == Attempt::taken) {
                if (!flocked) return CacheLock(std::move(attempt->owner));
                lock.add_owner(std::move(attempt->owner));
                return lock;
            }
            if (attempt->outcome == Attempt::no_links) {
                if (flocked) return lock;
                return os_error(EPERM);
            }
            // A full disk: no step without the owner file, flock or not. A process whose flock
            // answers ENOLCK sees only owner files, and space comes back at any time (a failed
            // save gives its own back), so one holding flock alone would run beside it.
            if (attempt->outcome == Attempt::no_space)
                return write_error(attempt->error, cache_lock_owner_path(cache_path));
            if (attempt->outcome == Attempt::again && ++stale_taken < 4) continue;
            stale_taken = 0;
            foreign_host = attempt->outcome == Attempt::foreign ? attempt->foreign_host : std::string();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            if (!foreign_host.empty())
                return ClientError::make(ErrorKind::would_block,
                                         cache_lock_foreign_text(cache_lock_owner_path(cache_path), foreign_host));
            return ClientError::make(ErrorKind::would_block, cache_lock_busy_text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace lw
