#include "client/cache_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "protocol/fd.hpp"
#include "protocol/number_text.hpp"
#include "protocol/os_error.hpp"

namespace lw {

namespace {

constexpr std::string_view pending_file_name = "labwright-pending.json";
constexpr std::string_view workflow_file_name = "labwright-workflow.json";

ClientError last_os_error() { return os_error(errno); }

std::string file_name(const std::string& path);

// The refusal names the file it is about: the workflow record, a lock file by its path, and
// the pending submission (the name every other cache file has had).
ClientError unsafe_file(const std::string& path) {
    const std::string name = file_name(path);
    if (name == workflow_file_name)
        return ClientError::make(ErrorKind::permission_denied, "unsafe workflow record file");
    if (name.ends_with(".lock") || name.ends_with(".lock.owner"))
        return ClientError::make(ErrorKind::permission_denied, "unsafe cache lock file " + path);
    return ClientError::make(ErrorKind::permission_denied, "unsafe pending cache file");
}

// A bare file name lives in the working directory.
std::string dir_or_dot(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

// The folder's flush, which makes a rename in it durable.
Result<void> flush_folder(const std::string& dir) {
    Fd fd(::open(dir_or_dot(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd() < 0) return last_os_error();
    if (::fsync(fd.fd()) != 0) return last_os_error();
    return {};
}

// The file name's start in a path.
std::size_t name_start(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string file_name(const std::string& path) { return path.substr(name_start(path)); }

// A failure of the operating system about one file, named first.
ClientError file_error(const std::string& path, const std::string& what, int error) {
    return ClientError::make(error_kind_from_errno(error), file_name(path) + " " + what + ": " + os_error_text(error));
}

// The path without its file name's extension; a leading dot belongs to the name.
std::string without_extension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > name_start(path)) return path.substr(0, dot);
    return path;
}

constexpr std::string_view retired_infix = ".retired-";
constexpr std::string_view retired_extension = ".json";

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digit texts without leading zeros compare as numbers by length first.
bool earlier_time(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The retired copies of `path` in its folder, oldest first: (number, name).
using KeptCopies = std::vector<std::pair<std::string, std::string>>;

KeptCopies kept_copies(const std::string& path, const std::string& dir) {
    KeptCopies copies;
    DIR* folder = ::opendir(dir_or_dot(dir).c_str());
    if (!folder) return copies;
    while (const dirent* entry = ::readdir(folder))
        if (auto time = retired_copy_time(path, entry->d_name)) copies.emplace_back(std::move(*time), entry->d_name);
    ::closedir(folder);
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return earlier_time(a.first, b.first); });
    return copies;
}

// A digit text plus one.
std::string next_number(std::string digits) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) return "1" + digits;
    ++digits[i - 1];
    return digits;
}

// The number of the next copy: now, unless a kept copy carries a later one.
std::string next_copy_number(const KeptCopies& copies) {
    std::string now = unix_time_nanos_text();
    if (copies.empty() || earlier_time(copies.back().first, now)) return now;
    return next_number(copies.back().first);
}

std::string copy_path(const std::string& path, const std::string& number) {
    return without_extension(path) + std::string(retired_infix) + number + std::string(retired_extension);
}

// Removes the oldest of `older` (the copies kept before the one just made) past the bound; one
// that is not a private file of ours, or cannot be removed, is left for a later retirement.
void prune_retired_copies(const KeptCopies& older, const std::string& dir) {
    for (std::size_t i = 0; i + max_retired_cache_files < older.size() + 1; ++i) {
        const std::string copy = join_path(dir, older[i].second);
        struct stat st {};
        if (::lstat(copy.c_str(), &st) == 0 && check_private_file(st, copy)) ::unlink(copy.c_str());
    }
}

// The longest file name the folder takes.
std::size_t longest_name(const std::string& dir) {
    const long longest = ::pathconf(dir_or_dot(dir).c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

// The name of the next kept copy of `path` among `older`: a name already taken (a copy made
// meanwhile) is never renamed over, the next number is tried. A copy whose number is so long
// that one past it makes no name the folder takes is stepped over: the number follows the
// copies before it, so one copy in the way never stops a retirement.
Result<std::string> free_kept_name(const std::string& path, const std::string& parent, KeptCopies older) {
    const std::size_t longest = longest_name(parent);
    std::string number = next_copy_number(older);
    for (int tries = 0; tries < 1000; ++tries, number = next_number(std::move(number))) {
        std::string kept = copy_path(path, number);
        if (file_name(kept).size() > longest) {
            if (older.empty()) break;
            older.pop_back();
            number = next_copy_number(older);
            kept = copy_path(path, number);
            if (file_name(kept).size() > longest) continue;
        }
        if (cache_file_absent(kept)) return kept;
    }
    return ClientError::make(ErrorKind::already_exists, "no free name for the kept copy of " + file_name(path));
}

// The kept copy's folder flush, and the pruning of the copies kept before it.
RetiredCopy kept_copy(std::string kept, const KeptCopies& older, const std::string& parent) {
    RetiredCopy copy{std::move(kept), std::nullopt};
    if (auto flushed = flush_folder(parent); !flushed) copy.unflushed = std::move(flushed).error();
    prune_retired_copies(older, parent);
    return copy;
}

// Renames the file to its next kept copy, flushes the folder and prunes. `parent` is its folder.
Result<RetiredCopy> move_to_kept_copy(const std::string& path, const std::string& parent) {
    const KeptCopies older = kept_copies(path, parent);
    auto kept = free_kept_name(path, parent, older);
    if (!kept) return std::move(kept).error();
    if (::rename(path.c_str(), kept->c_str()) != 0)
        return file_error(path, "cannot be renamed to " + file_name(*kept), errno);
    return kept_copy(std::move(kept).value(), older, parent);
}

CacheFileIdentity identity_of(const struct stat& meta) {
    return CacheFileIdentity{meta.st_dev,
                             meta.st_ino,
                             meta.st_mode,
                             meta.st_uid,
                             meta.st_nlink,
                             meta.st_size,
                             static_cast<std::int64_t>(meta.st_mtim.tv_sec) * 1000000000 + meta.st_mtim.tv_nsec,
                             static_cast<std::int64_t>(meta.st_ctim.tv_sec) * 1000000000 + meta.st_ctim.tv_nsec};
}

std::string octal_mode(mode_t mode) {
    std::string out = "0";
    for (int shift = 6; shift >= 0; shift -= 3) out += static_cast<char>('0' + ((mode >> shift) & 7));
    return out;
}

// Why the file is no private regular file of ours with one name; none when it is.
std::optional<std::string> file_fault(const CacheFileIdentity& file) {
    if (S_ISLNK(file.mode)) return "it is a symbolic link";
    if (!S_ISREG(file.mode)) return "it is not a regular file";
    if (file.owner != ::geteuid()) return "it belongs to another user";
    if (file.links != 1) return "it has " + num::uint_text(static_cast<std::uint64_t>(file.links)) + " hard links";
    if ((file.mode & 077) != 0) return "it is open to other users (mode " + octal_mode(file.mode & 0777) + ")";
    return std::nullopt;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string join_path(std::string_view left, std::string_view right) {
    std::string out(left);
    if (!out.empty() && out.back() != '/') out += '/';
    out += right;
    return out;
}

std::optional<std::string> parent_path(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return std::nullopt;  // "" or only slashes (the root)
    const std::size_t slash = path.substr(0, end).rfind('/');
    if (slash == std::string_view::npos) return std::string();
    std::size_t parent_end = slash;
    while (parent_end > 0 && path[parent_end - 1] == '/') --parent_end;
    if (parent_end == 0) return std::string("/");
    return std::string(path.substr(0, parent_end));
}

Result<void> create_private_dirs(const std::string& dir) {
    if (dir.empty() || is_directory(dir)) return {};
    if (::mkdir(dir.c_str(), 0700) == 0) return {};
    int err = errno;
    if (err == ENOENT) {
        auto parent = parent_path(dir);
        if (!parent) return os_error(err);
        if (auto made = create_private_dirs(*parent); !made) return made;
        if (::mkdir(dir.c_str(), 0700) == 0) return {};
        err = errno;
    }
    // Lost a race with another creator, or a link to a directory: the privacy check that
    // follows judges the folder itself.
    if (is_directory(dir)) return {};
    return os_error(err);
}

Result<std::string> pending_cache_path() {
    std::string dir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME")) {
        dir = xdg;
    } else if (const char* home = std::getenv("HOME")) {
        dir = join_path(home, ".cache");
    } else {
        return ClientError::make(ErrorKind::not_found, "cache directory unavailable");
    }
    return join_path(join_path(dir, "quorvelin"), pending_file_name);
}

Result<std::string> workflow_cache_path() {
    auto pending = pending_cache_path();
    if (!pending) return pending;
    std::string path = std::move(pending).value();
    path.resize(path.size() - pending_file_name.size());
    path += workflow_file_name;
    return path;
}

Result<void> check_private_dir(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir_or_dot(dir).c_str(), &st) != 0) return last_os_error();
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return ClientError::make(ErrorKind::permission_denied, "pending cache directory must be private");
    }
    return {};
}

Result<void> check_private_file(const struct stat& meta, const std::string& path) {
    if (file_fault(identity_of(meta))) return unsafe_file(path);
    return {};
}

std::optional<CacheFileIdentity> cache_file_identity(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return identity_of(st);
}

std::optional<std::string> unsafe_cache_file_reason(const CacheFileIdentity& file) {
    if (auto fault = file_fault(file)) return fault;
    if (static_cast<std::uint64_t>(file.size) > max_cache_file_bytes) return "it is larger than 64 KiB";
    return std::nullopt;
}

bool cache_file_absent(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

Result<std::optional<std::string>> load_cache_text(const std::string& path) {
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return last_os_error();
    }
    auto parent = parent_path(path);
    if (!parent) return invalid_input("pending cache path");
    if (auto ok = check_private_dir(*parent); !ok) return std::move(ok).error();
    if (auto ok = check_private_file(before, path); !ok) return std::move(ok).error();
    if (static_cast<std::uint64_t>(before.st_size) > max_cache_file_bytes) return invalid_data("pending cache too large");

    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd() < 0) return last_os_error();
    struct stat opened {};
    if (::fstat(fd.fd(), &opened) != 0) return last_os_error();
    if (auto ok = check_private_file(opened, path); !ok) return std::move(ok).error();
    if (opened.st_dev != before.st_dev || opened.st_ino != before.st_ino) {
        return ClientError::make(ErrorKind::permission_denied, "pending cache changed during open");
    }

    // One byte past the bound tells a file that grew after its metadata was read.
    std::string text(max_cache_file_bytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd.fd(), text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > max_cache_file_bytes) return invalid_data("pending cache too large");
    text.resize(got);
    return std::optional<std::string>(std::move(text));
}

Result<void> save_cache_text(const std::string& path, const std::function<Result<std::string>()>& write) {
    auto parent = parent_path(path);
    if (!parent) return invalid_input("cache path has no parent");
    if (auto made = create_private_dirs(*parent); !made) return made;
    if (auto ok = check_private_dir(*parent); !ok) return ok;
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0) {
        if (auto ok = check_private_file(existing, path); !ok) return ok;
    }

    auto text = write();
    if (!text) return ClientError::make(ErrorKind::other, text.error().text);
    if (text->size() > max_cache_file_bytes) return invalid_input("pending cache exceeds 64 KiB");

    const std::string temporary = temporary_sibling_path(path);
    {
        Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.fd() < 0) return write_error(errno, path);
        int error = 0;
        if (auto ok = write_all(fd.fd(), *text); !ok) {
            if (ok.error().kind == ErrorKind::write_zero) error = EIO;
            else error = errno;
        } else if (::fsync(fd.fd()) != 0) {
            error = errno;
        }
        // A save that cannot be written leaves nothing behind: the full disk gets its space back.
        if (error != 0) {
            ::unlink(temporary.c_str());
            return write_error(error, path);
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) return last_os_error();
    return flush_folder(*parent);
}

std::optional<std::string> retired_copy_time(const std::string& path, std::string_view name) {
    const std::string stem = without_extension(path).substr(name_start(path)) + std::string(retired_infix);
    if (!name.starts_with(stem) || !name.ends_with(retired_extension)) return std::nullopt;
    const std::string_view time = name.substr(stem.size(), name.size() - stem.size() - retired_extension.size());
    if (!all_digits(time) || (time.size() > 1 && time.front() == '0')) return std::nullopt;
    return std::string(time);
}

// The folder a cache file is moved aside in: its parent, private.
Result<std::string> private_parent(const std::string& path) {
    auto parent = parent_path(path);
    if (!parent) return invalid_input("cache path has no parent");
    if (auto ok = check_private_dir(*parent); !ok) return std::move(ok).error();
    return std::move(*parent);
}

std::optional<ClientError> kept_copy_oversize(const std::string& path, std::uint64_t size) {
    if (size <= max_cache_file_bytes) return std::nullopt;
    return ClientError::make(ErrorKind::invalid_data, file_name(path) + " is " + num::uint_text(size) + " bytes, more than the " +
                                                          num::uint_text(max_cache_file_bytes) + " bytes a kept copy may hold");
}

Result<RetiredCopy> retire_cache_file(const std::string& path) {
    auto parent = private_parent(path);
    if (!parent) return std::move(parent).error();
    struct stat meta {};
    if (::lstat(path.c_str(), &meta) != 0) return file_error(path, "cannot be retired", errno);
    if (auto ok = check_private_file(meta, path); !ok) return std::move(ok).error();
    if (auto over = kept_copy_oversize(path, static_cast<std::uint64_t>(meta.st_size))) return std::move(*over);
    return move_to_kept_copy(path, *parent);
}

namespace {

// Copies the file `judged` at `path` whole to its next kept copy (private from the start),
// flushes it, then removes this one name: another name of the file keeps its bytes and its
// mode. The copy is removed again when it cannot be written whole.
Result<RetiredCopy> copy_to_kept_copy(const std::string& path, const std::string& parent,
                                      const CacheFileIdentity& judged) {
    Fd from(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (from.fd() < 0) return file_error(path, "cannot be read", errno);
    struct stat opened {};
    if (::fstat(from.fd(), &opened) != 0) return file_error(path, "cannot be read", errno);
    if (opened.st_dev != judged.device || opened.st_ino != judged.inode)
        return ClientError::make(ErrorKind::other, "the file changed since it was judged");
    // Another name may write to the file at any time: judged again, and read no further than the bound.
    if (auto over = kept_copy_oversize(path, static_cast<std::uint64_t>(opened.st_size))) return std::move(*over);
    const KeptCopies older = kept_copies(path, parent);
    auto kept = free_kept_name(path, parent, older);
    if (!kept) return std::move(kept).error();
    Fd to(::open(kept->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (to.fd() < 0) return write_error(errno, *kept);
    const auto failed = [&](ClientError error) -> Result<RetiredCopy> {
        ::unlink(kept->c_str());
        return error;
    };
    std::string buffer(65536, '\0');
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(from.fd(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(file_error(path, "cannot be read", errno));
        if (n == 0) break;
        copied += static_cast<std::uint64_t>(n);
        if (auto over = kept_copy_oversize(path, copied)) return failed(std::move(*over));
        if (auto ok = write_all(to.fd(), std::string_view(buffer.data(), static_cast<std::size_t>(n))); !ok)
            return failed(write_error(ok.error().kind == ErrorKind::write_zero ? EIO : errno, *kept));
    }
    if (::fsync(to.fd()) != 0) return failed(write_error(errno, *kept));
    // Only the name that was judged goes, and only while it is still that file.
    if (cache_file_identity(path) != judged) return failed(ClientError::make(ErrorKind::other, "the file changed since it was judged"));
    if (::unlink(path.c_str()) != 0) return failed(file_error(path, "cannot be removed", errno));
    return kept_copy(std::move(kept).value(), older, parent);
}

}  // namespace

Result<RetiredCopy> set_aside_cache_file(const std::string& path, const CacheFileIdentity& judged) {
    auto parent = private_parent(path);
    if (!parent) return std::move(parent).error();
    if (cache_file_identity(path) != judged)
        return ClientError::make(ErrorKind::other, "the file changed since it was judged");
    // A symbolic link is moved itself, whatever its target holds.
    if (S_ISREG(judged.mode))
        if (auto over = kept_copy_oversize(path, static_cast<std::uint64_t>(judged.size))) return std::move(*over);
    // A file of more than one name is copied: its mode is every name's, so making it private
    // would change a file that is not the cache's (a hard link to a file of the user's).
    if (S_ISREG(judged.mode) && judged.links != 1) return copy_to_kept_copy(path, *parent, judged);
    // Made private by its name without following a link: one put in its place is refused.
    if (S_ISREG(judged.mode) && (judged.mode & 07777) != 0600 &&
        ::fchmodat(AT_FDCWD, path.c_str(), 0600, AT_SYMLINK_NOFOLLOW) != 0)
        return file_error(path, "cannot be made private", errno);
    return move_to_kept_copy(path, *parent);
}

ClientError write_error(int error, const std::string& path) {
    if (error == ENOSPC || error == EDQUOT)
        return ClientError::make(error_kind_from_errno(error),
                                 "the disk is full: " + file_name(path) + " cannot be written (" + os_error_text(error) + ")");
    return os_error(error);
}

std::string unix_time_nanos_text() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec < 0) return "0";
    // Seconds then nine nanosecond digits: exact even where the sum outgrows 64 bits.
    if (ts.tv_sec == 0) return num::uint_text(static_cast<std::uint64_t>(ts.tv_nsec));
    std::string out = num::uint_text(static_cast<std::uint64_t>(ts.tv_sec));
    const std::string nanos = num::uint_text(static_cast<std::uint64_t>(ts.tv_nsec));
    out.append(9 - nanos.size(), '0');
    out += nanos;
    return out;
}

std::string temporary_sibling_path(const std::string& path) {
    std::string extension = num::uint_text(static_cast<std::uint64_t>(::getpid()));
    extension += '-';
    extension += unix_time_nanos_text();
    extension += ".tmp";
    return without_extension(path) + "." + extension;
}

}  // namespace lw
