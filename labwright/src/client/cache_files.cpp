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

ClientError unsafe_file() { return ClientError::make(ErrorKind::permission_denied, "unsafe pending cache file"); }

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

// Removes the retired copies of `path` past the bound, oldest first; one that cannot be
// removed is left for a later retirement.
void prune_retired_copies(const std::string& path, const std::string& dir) {
    DIR* folder = ::opendir(dir_or_dot(dir).c_str());
    if (!folder) return;
    std::vector<std::pair<std::string, std::string>> copies;  // time, name
    while (const dirent* entry = ::readdir(folder))
        if (auto time = retired_copy_time(path, entry->d_name)) copies.emplace_back(std::move(*time), entry->d_name);
    ::closedir(folder);
    if (copies.size() <= max_retired_cache_files) return;
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return earlier_time(a.first, b.first); });
    for (std::size_t i = 0; i + max_retired_cache_files < copies.size(); ++i) {
        const std::string copy = join_path(dir, copies[i].second);
        struct stat st {};
        if (::lstat(copy.c_str(), &st) == 0 && check_private_file(st)) ::unlink(copy.c_str());
    }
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

Result<void> check_private_file(const struct stat& meta) {
    if (!S_ISREG(meta.st_mode) || meta.st_nlink != 1 || meta.st_uid != ::geteuid() || (meta.st_mode & 077) != 0) {
        return unsafe_file();
    }
    return {};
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
    if (auto ok = check_private_file(before); !ok) return std::move(ok).error();
    if (static_cast<std::uint64_t>(before.st_size) > max_cache_file_bytes) return invalid_data("pending cache too large");

    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.fd() < 0) return last_os_error();
    struct stat opened {};
    if (::fstat(fd.fd(), &opened) != 0) return last_os_error();
    if (auto ok = check_private_file(opened); !ok) return std::move(ok).error();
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
        if (auto ok = check_private_file(existing); !ok) return ok;
    }

    auto text = write();
    if (!text) return ClientError::make(ErrorKind::other, text.error().text);
    if (text->size() > max_cache_file_bytes) return invalid_input("pending cache exceeds 64 KiB");

    const std::string temporary = temporary_sibling_path(path);
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.fd() < 0) return last_os_error();
    if (auto ok = write_all(fd.fd(), *text); !ok) return ok;
    if (::fsync(fd.fd()) != 0) return last_os_error();
    if (::rename(temporary.c_str(), path.c_str()) != 0) return last_os_error();
    return flush_folder(*parent);
}

std::string retired_sibling_path(const std::string& path) {
    return without_extension(path) + std::string(retired_infix) + unix_time_nanos_text() + std::string(retired_extension);
}

std::optional<std::string> retired_copy_time(const std::string& path, std::string_view name) {
    const std::string stem = without_extension(path).substr(name_start(path)) + std::string(retired_infix);
    if (!name.starts_with(stem) || !name.ends_with(retired_extension)) return std::nullopt;
    const std::string_view time = name.substr(stem.size(), name.size() - stem.size() - retired_extension.size());
    if (!all_digits(time) || (time.size() > 1 && time.front() == '0')) return std::nullopt;
    return std::string(time);
}

Result<std::string> retire_cache_file(const std::string& path) {
    auto parent = parent_path(path);
    if (!parent) return invalid_input("cache path has no parent");
    if (auto ok = check_private_dir(*parent); !ok) return std::move(ok).error();
    struct stat meta {};
    if (::lstat(path.c_str(), &meta) != 0) return last_os_error();
    if (auto ok = check_private_file(meta); !ok) return std::move(ok).error();
    // A name already taken (two retirements in one clock tick, a clock set back) is never
    // renamed over: the clock is read again.
    std::string kept = retired_sibling_path(path);
    for (int tries = 0; !cache_file_absent(kept); ++tries) {
        if (tries == 1000) return ClientError::make(ErrorKind::already_exists, "no free name for the retired record");
        kept = retired_sibling_path(path);
    }
    if (::rename(path.c_str(), kept.c_str()) != 0) return last_os_error();
    if (auto flushed = flush_folder(*parent); !flushed) return std::move(flushed).error();
    prune_retired_copies(path, *parent);
    return kept;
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
