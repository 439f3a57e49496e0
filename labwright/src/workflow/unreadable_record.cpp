#include "workflow/unreadable_record.hpp"

#include <utility>

#include "client/cache_lock.hpp"

namespace lw {

namespace {

// A record past the bound cannot be kept aside (a kept copy is bounded as the record is), so
// the way on is the user's own: the file named, with its size.
std::optional<ClientError> too_large_to_keep(const UnreadableRecord& record) {
    if (!S_ISREG(record.file.mode)) return std::nullopt;
    auto over = kept_copy_oversize("labwright-workflow.json", static_cast<std::uint64_t>(record.file.size));
    if (!over) return std::nullopt;
    return invalid_data("the saved record is too large to keep aside: move labwright-workflow.json out of the cache "
                        "folder, then Create candidate starts anew (" + over->text + ")");
}

}  // namespace

std::optional<UnreadableRecord> unreadable_record(const std::string& path) {
    const std::optional<CacheFileIdentity> file = cache_file_identity(path);
    if (!file) return std::nullopt;
    if (auto unsafe = unsafe_cache_file_reason(*file)) return UnreadableRecord{*file, std::move(*unsafe)};
    auto text = load_cache_text(path);
    // A file that grew past the bound since it was judged is still too large; any other
    // failure of the load is not the file's text.
    if (!text) {
        if (text.error().kind != ErrorKind::invalid_data) return std::nullopt;
        return UnreadableRecord{*file, "it is larger than 64 KiB"};
    }
    if (!*text) return std::nullopt;
    auto record = read_workflow_cache_json(**text);
    if (record) return std::nullopt;
    return UnreadableRecord{*file, "its text does not read as a saved change: " + record.error().text};
}

Result<std::optional<WorkflowCache>> load_workflow_record(const std::string& path) {
    auto loaded = load_workflow_cache(path);
    if (loaded) return loaded;
    const std::optional<UnreadableRecord> unreadable = unreadable_record(path);
    if (!unreadable) return loaded;
    if (auto over = too_large_to_keep(*unreadable)) return std::move(*over);
    // The way on first, the file and why after it: a narrow status line keeps the head.
    return invalid_data("the saved record is unreadable: Retire saved change keeps it aside, then Create candidate starts "
                        "anew (labwright-workflow.json: " + unreadable->reason + ")");
}

Result<UnreadableRetirement> retire_unreadable_record(ClientError failure, const std::optional<CacheFileIdentity>& confirmed) {
    // The kinds a load gives a file it refuses; a busy lock, a missing record and the rest are
    // said as they are.
    if (failure.kind != ErrorKind::invalid_data && failure.kind != ErrorKind::permission_denied) return failure;
    auto path = workflow_cache_path();
    if (!path) return failure;
    auto lock = lock_cache_file(*path);
    if (!lock) return failure;
    const std::optional<UnreadableRecord> unreadable = unreadable_record(*path);
    if (!unreadable) return failure;
    if (auto over = too_large_to_keep(*unreadable)) return std::move(*over);
    if (confirmed != unreadable->file) {
        Shown text = "Press Retire saved change again to keep the saved change's unreadable record aside whole, as a "
                     "private copy beside the cache (any keys in it stay there); then Create candidate starts a new "
                     "change. labwright-workflow.json cannot be read: " + display_value(unreadable->reason);
        return UnreadableRetirement{UnreadableAsked{unreadable->file, std::move(text)}};
    }
    auto kept = set_aside_cache_file(*path, unreadable->file);
    if (!kept) return std::move(kept).error();
    return UnreadableRetirement{std::move(kept).value()};
}

}  // namespace lw
