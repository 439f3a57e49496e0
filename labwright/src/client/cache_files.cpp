#include "client/cache_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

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

    Fd dir(::open(dir_or_dot(*parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd() < 0) return last_os_error();
    if (::fsync(dir.fd()) != 0) return last_os_error();
    return {};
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
    const std::size_t name_start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    // A leading dot belongs to the name, not to an extension.
    if (dot != std::string::npos && dot > name_start) return path.substr(0, dot + 1) + extension;
    return path + "." + extension;
}

}  // namespace lw
