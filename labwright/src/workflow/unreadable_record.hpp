// A saved change's record file that cannot be read as one: truncated or otherwise damaged
// text, a member of the wrong type or one written twice, a file open to others, a link, a
// file too large. No step can act on such a record, and no replay can mend it, so every step
// that meets it names the one way on: Retire saved change asks, then keeps the file aside
// whole (set_aside_cache_file: renamed beside the cache, made private, never followed through
// a link), and the next Create candidate starts a new record. A regular file past the bound
// cannot be kept aside: every step, Retire's first press too, says so with its size and names
// moving it out of the cache folder as the way on.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "client/cache_files.hpp"
#include "client/workflow_cache.hpp"
#include "protocol/display_text.hpp"
#include "protocol/error.hpp"

namespace lw {

struct UnreadableRecord {
    CacheFileIdentity file;  // as it was judged
    std::string reason;      // "it is a symbolic link", "its text does not read as a saved change: …"
};

// Judges the record file at `path` as it stands (the caller holds its lock): none when it is
// absent or reads as a record, and none when what fails is not the file itself (its folder,
// an I/O error), which setting the file aside would not mend.
std::optional<UnreadableRecord> unreadable_record(const std::string& path);

// load_workflow_cache, whose failure on a record file that cannot be read says so, and why,
// and names Retire saved change: the loader every step opens the record with.
Result<std::optional<WorkflowCache>> load_workflow_record(const std::string& path);

// A press of Retire saved change on an unreadable record: the question, or the file kept aside.
struct UnreadableAsked {
    CacheFileIdentity file;
    Shown text;
};
using UnreadableRetirement = std::variant<UnreadableAsked, RetiredCopy>;

// Retire's branch for a record it could not open (`failure`): when the file, judged again under
// its lock, cannot be read, the question, or, once `confirmed` names that very file, the file
// kept aside. Any other failure comes back as it was.
Result<UnreadableRetirement> retire_unreadable_record(ClientError failure, const std::optional<CacheFileIdentity>& confirmed);

}  // namespace lw
