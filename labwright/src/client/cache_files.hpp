// The two private cache files (pending submission, workflow keys): where they live, which
// directories and files are trusted, the guarded load and the atomic private save.
//
// A load never parses a link, a shared or foreign file or an oversized file; a save writes a
// private temporary sibling, fsyncs it, renames it over the file and fsyncs the directory, so
// a reader sees either the complete earlier file or the complete later one. A record whose
// change has ended is retired by renaming it to a kept copy beside it. Nothing is locked or
// remembered between calls.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/error.hpp"

namespace lw {

// Both files are bounded to this many bytes on write and on read.
inline constexpr std::size_t max_cache_file_bytes = 65536;

// $XDG_CACHE_HOME (even empty) or $HOME/.cache, joined with "quorvelin/labwright-pending.json";
// not_found "cache directory unavailable" when neither variable is set.
Result<std::string> pending_cache_path();
// The same directory, file "labwright-workflow.json".
Result<std::string> workflow_cache_path();

// Ordinary path joining: one "/" unless the left side is empty or already ends in "/".
std::string join_path(std::string_view left, std::string_view right);
// The parent directory ("" for a bare file name), or nothing for "/" and the empty path.
std::optional<std::string> parent_path(std::string_view path);

// Creates dir and every missing ancestor, each new one 0700 (less the umask); folders that
// exist already are left as they are, for check_private_dir to judge. The empty path (the
// working directory) needs nothing.
Result<void> create_private_dirs(const std::string& dir);

// The path itself (never a link target) must be a directory of ours granting nothing to
// group or others: permission_denied "pending cache directory must be private".
Result<void> check_private_dir(const std::string& dir);
// A regular file of ours with one link and no group or other bits, else permission_denied
// naming the file at `path`: "unsafe workflow record file" (labwright-workflow.json), "unsafe
// cache lock file {path}" (a lock file), "unsafe pending cache file" (any other).
Result<void> check_private_file(const struct stat& meta, const std::string& path);

// The error of a write to the file at `path` that failed with `error`: for want of space
// (ENOSPC, EDQUOT) "the disk is full: {file name} cannot be written ({os text})", else the
// system's own.
ClientError write_error(int error, const std::string& path);

// Whether nothing (not even a link) is at the path, or its folder is missing. Any other
// failure to look counts as present, so that the guarded load reports it.
bool cache_file_absent(const std::string& path);

// The guarded load: the file's bytes, or nothing when the file does not exist.
Result<std::optional<std::string>> load_cache_text(const std::string& path);
// The atomic private save; `write` makes the record's compact text and runs only once the
// directory and any existing file have passed their checks.
Result<void> save_cache_text(const std::string& path, const std::function<Result<std::string>()>& write);

// Guarded load with a record's text reader: its faults come back as invalid_data.
template <class Record, class Reader>
Result<std::optional<Record>> load_cache_record(const std::string& path, Reader read) {
    auto text = load_cache_text(path);
    if (!text) return std::move(text).error();
    if (!text->has_value()) return std::optional<Record>();
    auto record = read(std::string_view(**text));
    if (!record) return std::move(record).error();
    return std::optional<Record>(std::move(record).value());
}

// How many retired copies of one cache file are kept beside it; a retirement past the bound
// removes the oldest copies, so the folder stays bounded however many changes are made.
inline constexpr std::size_t max_retired_cache_files = 32;

// A retired record is kept beside the file as "{stem}.retired-{number}.json"
// ("labwright-workflow.retired-….json"), which no loader reads as the current record. The
// number is the time of the retirement in Unix nanoseconds, or one past the greatest number a
// copy beside it carries when that is later (a clock set back): each copy's number is greater
// than those of every copy kept before it, so the order of the numbers is the order of the
// retirements, which the pruning follows, and the copy just made is never the oldest. Copies
// are read by their names as they are on disk.
// Whether `name` (a bare file name) is a retired copy of the cache file `path`; its number,
// the order copies are pruned in, when it is.
std::optional<std::string> retired_copy_time(const std::string& path, std::string_view name);

// A retirement's kept copy, and a failure of the folder's flush after the rename: the record
// is under the kept name all the same, but until the folder reaches the disk a crash may bring
// it back under the cache file's name (never lose it: the rename is one step).
struct RetiredCopy {
    std::string path;
    std::optional<ClientError> unflushed;
};

// Retires the cache file: one rename(2) to a retired sibling that did not exist, then the
// folder's flush, so a crash leaves either the current file or the kept copy, never both or
// neither; then the copies past max_retired_cache_files, oldest first, are removed (best
// effort: a copy left over is removed by a later retirement). The file must pass the private
// checks of a load. A failed flush is reported in the copy, not as the retirement's failure.
// A rename needs no space, so a full disk does not stop it. A kept copy whose number leaves
// no room for a longer name is stepped over (the next copy follows the ones before it). A file
// past the bound is refused (kept_copy_oversize). Every refusal names the file.
Result<RetiredCopy> retire_cache_file(const std::string& path);

// What a cache file is, as lstat(2) sees it (never through a link): a retirement of a file
// that cannot be read acts only on the file that was judged.
struct CacheFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    nlink_t links = 0;
    off_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const CacheFileIdentity&) const = default;
};

// None when nothing is at the path or it cannot be looked at.
std::optional<CacheFileIdentity> cache_file_identity(const std::string& path);

// Why a load refuses the file itself, judged by what it is: "it is a symbolic link", "it is
// not a regular file", "it belongs to another user", "it has {n} hard links", "it is open to
// other users (mode 0644)", "it is larger than 64 KiB". None for a file a load reads.
std::optional<std::string> unsafe_cache_file_reason(const CacheFileIdentity& file);

// A kept copy is bounded as the record is: a file of `size` bytes past max_cache_file_bytes
// is refused whole, "{file name} is {n} bytes, more than the 65536 bytes a kept copy may hold"
// (invalid_data); none within the bound. Its length, not its blocks: a sparse file counts whole.
std::optional<ClientError> kept_copy_oversize(const std::string& path, std::uint64_t size);

// Sets an unreadable cache file aside whole, as a retired sibling of its own (the same names,
// order and bound as retire_cache_file): only when it is still `judged`; a regular file of one
// name is made private (0600) first, by its name without following a link, then renamed; one
// of more names (a hard link) is copied to a private kept copy and only its cache name removed,
// so no other name's file changes; a link is moved itself, never its target. Refused
// ("changed since it was judged") when the file is another, and a file past the bound (see
// kept_copy_oversize), one name or more, before anything is written or moved.
Result<RetiredCopy> set_aside_cache_file(const std::string& path, const CacheFileIdentity& judged);

// Decimal Unix time in nanoseconds (0 before the epoch), for temporary names and keys.
std::string unix_time_nanos_text();

// "{stem}.{pid}-{nanos}.tmp": the path with its file name's extension replaced.
std::string temporary_sibling_path(const std::string& path);

}  // namespace lw
