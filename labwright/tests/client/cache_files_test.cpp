// The private cache files on a real file system: paths, guards, atomic replacement.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache_test_support.hpp"
#include "client/cache_files.hpp"

namespace lw {
namespace {

using test::EnvGuard;
using test::TempDir;

// Exercises the cache file functions on real temporary folders: where the files live, how a save
// replaces a record, what a load refuses, and how a record is moved aside into a numbered copy. A
// save takes a function that produces the text, which text_writer supplies from a fixed string.
// Most tests first save a record, which also creates the private folder, then change the file or
// its folder and check the result, the exact error text and what is left on disk. Seams stand in
// for single system calls, to make them fail or to change the file at a chosen moment; each lasts
// as long as its object, so its scope decides which calls it affects.
std::function<Result<std::string>()> text_writer(std::string text) {
    return [text] { return Result<std::string>(text); };
}

TEST(CachePath, FollowsXdgCacheHomeThenHome) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string pending, workflow;
    };
    // A set XDG_CACHE_HOME wins even when it is empty, which gives a relative path; HOME is used
    // only when the other is unset, and then with .cache added. A trailing slash is not doubled:
    // "/tmp/c/" and "/tmp/c" give the same path.
    const std::vector<Case> cases = {
        {std::nullopt, "/home/u", "/home/u/.cache/quorvelin/labwright-pending.json",
         "/home/u/.cache/quorvelin/labwright-workflow.json"},
        {std::nullopt, "/home/u/", "/home/u/.cache/quorvelin/labwright-pending.json",
         "/home/u/.cache/quorvelin/labwright-workflow.json"},
        {"/tmp/c/", "/home/u", "/tmp/c/quorvelin/labwright-pending.json", "/tmp/c/quorvelin/labwright-workflow.json"},
        {"/tmp/c", std::nullopt, "/tmp/c/quorvelin/labwright-pending.json", "/tmp/c/quorvelin/labwright-workflow.json"},
        {"", "/home/u", "quorvelin/labwright-pending.json", "quorvelin/labwright-workflow.json"},
        {std::nullopt, "", ".cache/quorvelin/labwright-pending.json", ".cache/quorvelin/labwright-workflow.json"},
    };
    for (const auto& c : cases) {
        EnvGuard xdg("XDG_CACHE_HOME", c.xdg);
        EnvGuard home("HOME", c.home);
        auto pending = pending_cache_path();
        auto workflow = workflow_cache_path();
        ASSERT_TRUE(pending.ok()) << c.pending;
        ASSERT_TRUE(workflow.ok()) << c.workflow;
        EXPECT_EQ(*pending, c.pending);
        EXPECT_EQ(*workflow, c.workflow);
    }
}

TEST(CachePath, NeitherVariableSetIsNotFound) {
    EnvGuard xdg("XDG_CACHE_HOME", std::nullopt);
    EnvGuard home("HOME", std::nullopt);
    // Both paths rest on the same lookup of the folder, so they must fail with the same kind and
    // text.
    for (auto result : {pending_cache_path(), workflow_cache_path()}) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, ErrorKind::not_found);
        EXPECT_EQ(result.error().text, "cache directory unavailable");
    }
}

TEST(CachePath, ParentAndTemporarySibling) {
    // Repeated and trailing slashes do not count as components: "/a//c.json" gives "/a", and
    // "a/b/" gives "a". A bare name has the empty parent, which differs from having none, as "/"
    // and "" do.
    EXPECT_EQ(parent_path("/a/b/c.json"), std::optional<std::string>("/a/b"));
    EXPECT_EQ(parent_path("/a//c.json"), std::optional<std::string>("/a"));
    EXPECT_EQ(parent_path("/c.json"), std::optional<std::string>("/"));
    EXPECT_EQ(parent_path("c.json"), std::optional<std::string>(""));
    EXPECT_EQ(parent_path("a/b/"), std::optional<std::string>("a"));
    EXPECT_EQ(parent_path("/"), std::nullopt);
    EXPECT_EQ(parent_path(""), std::nullopt);

    // The temporary lies in the same folder as its target, so the later rename stays within one
    // file system. The extension gives way to the process id, a dash, a time in nanoseconds and
    // ".tmp".
    const std::string tmp = temporary_sibling_path("/d/quorvelin/labwright-pending.json");
    const std::string prefix = "/d/quorvelin/labwright-pending." + std::to_string(::getpid()) + "-";
    ASSERT_EQ(tmp.compare(0, prefix.size(), prefix), 0) << tmp;
    // Cuts out the digits between the prefix and the 4 characters of ".tmp".
    const std::string nanos = tmp.substr(prefix.size(), tmp.size() - prefix.size() - 4);
    EXPECT_EQ(tmp.substr(tmp.size() - 4), ".tmp");
    EXPECT_GE(nanos.size(), 19u) << tmp;  // seconds since 2001 times 1e9
    EXPECT_EQ(nanos.find_first_not_of("0123456789"), std::string::npos) << tmp;
    // The leading dot of a hidden name does not begin an extension, so the whole name is kept
    // before the suffix.
    EXPECT_EQ(temporary_sibling_path("/d/.hidden").rfind("/d/.hidden.", 0), 0u);
}

// The members are initialised in this order, and each path is built from the one before. Only the
// root folder exists at first; `dir` is made by the first save or by the test itself.
class CacheFiles : public ::testing::Test {
protected:
    TempDir tmp;
    std::string dir = tmp.path() + "/quorvelin";
    std::string file = dir + "/labwright-pending.json";
};

TEST_F(CacheFiles, SaveCreatesPrivateDirectoriesAndFileThenLoads) {
    // With this mask, folders requested as 0777 would come out as 0755 and a file requested as
    // 0666 as 0644, so the private modes below must come from the save. The mask belongs to the
    // whole process and is put back before an assertion can leave the test.
    const mode_t old_mask = ::umask(022);
    const std::string deep = tmp.path() + "/cache/home/quorvelin/labwright-pending.json";
    auto saved = save_cache_text(deep, text_writer(R"({"a":1})"));
    ::umask(old_mask);
    ASSERT_TRUE(saved.ok()) << saved.error().text;
    EXPECT_EQ(test::mode_of(tmp.path() + "/cache"), 0700u);
    EXPECT_EQ(test::mode_of(tmp.path() + "/cache/home"), 0700u);
    EXPECT_EQ(test::mode_of(tmp.path() + "/cache/home/quorvelin"), 0700u);
    EXPECT_EQ(test::mode_of(deep), 0600u);
    auto loaded = load_cache_text(deep);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    EXPECT_EQ(loaded->value(), R"({"a":1})");
}

TEST_F(CacheFiles, ExistingDirectoryModeIsLeftAlone) {
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    // The bit is set by a separate chmod because mkdir on Linux ignores it in its mode. The folder
    // has no group or other permissions and so still counts as private; a save that reset the mode
    // to 0700 would lose the bit.
    ASSERT_EQ(::chmod(dir.c_str(), 0700 | S_ISGID), 0);
    ASSERT_TRUE(save_cache_text(file, text_writer("{}")).ok());
    EXPECT_EQ(test::mode_of(dir), 0700u | S_ISGID);
}

TEST_F(CacheFiles, MissingFileLoadsAsNothingWhateverItsDirectory) {
    // A missing record is no error: the load succeeds and holds an empty optional, so callers must
    // check both levels.
    auto missing_dir = load_cache_text(dir + "/labwright-pending.json");
    ASSERT_TRUE(missing_dir.ok());
    EXPECT_FALSE(missing_dir->has_value());
    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
    // The process mask may have taken bits from the mkdir mode, so chmod makes the folder open to
    // others for certain.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    auto shared_dir = load_cache_text(file);
    ASSERT_TRUE(shared_dir.ok());
    EXPECT_FALSE(shared_dir->has_value());
    // The save into that shared directory is refused, and nothing is written.
    auto saved = save_cache_text(file, text_writer("{}"));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().text, "pending cache directory must be private");
    EXPECT_TRUE(test::list_dir(dir).empty());
}

TEST_F(CacheFiles, SaveLeavesNoTemporaryAndReplacesWhole) {
    // The first text is the longer one on purpose: overwriting in place without truncation would
    // leave its tail behind "second".
    ASSERT_TRUE(save_cache_text(file, text_writer("first, and longer than the second")).ok());
    ASSERT_TRUE(save_cache_text(file, text_writer("second")).ok());
    EXPECT_EQ(test::list_dir(dir), std::vector<std::string>{"labwright-pending.json"});
    EXPECT_EQ(test::read_file(file), "second");
    EXPECT_EQ(test::mode_of(file), 0600u);
}

TEST_F(CacheFiles, FailedRenameKeepsPreviousFile) {
    ASSERT_TRUE(save_cache_text(file, text_writer("previous")).ok());
    std::string seen_temporary;
    // The seam stands in for the rename and moves nothing, so the path it records still names the
    // temporary. errno is set because the error text is made from it: EIO is number 5.
    test::RenameSeam seam([&](const char* from, const char*) {
        seen_temporary = from;
        errno = EIO;
        return -1;
    });
    auto saved = save_cache_text(file, text_writer("next"));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().text, "Input/output error (os error 5)");
    EXPECT_EQ(test::read_file(file), "previous");
    // The temporary had been written in full and privately before the rename was tried.
    EXPECT_EQ(test::read_file(seen_temporary), "next");
    EXPECT_EQ(test::mode_of(seen_temporary), 0600u);
    // The temporary is still in the folder after the failed rename, but a load reads only the
    // record's own path and so is not misled by it.
    auto loaded = load_cache_text(file);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->value(), "previous");
}

// A retirement renames the file whole to a kept copy of its own name, which no load of the
// cache path reads; past the bound the oldest copies go, and no other file of the folder.
TEST_F(CacheFiles, RetirementKeepsTheRecordUnderItsOwnNameWithinTheBound) {
    ASSERT_TRUE(save_cache_text(file, text_writer("record 0")).ok());
    // The result names the copy and carries `unflushed`, which is set only when the move worked
    // but the flush of the folder did not.
    auto kept = retire_cache_file(file);
    ASSERT_TRUE(kept.ok()) << kept.error().text;
    EXPECT_FALSE(kept->unflushed);
    EXPECT_TRUE(cache_file_absent(file));
    EXPECT_EQ(test::read_file(kept->path), "record 0");
    EXPECT_EQ(test::mode_of(kept->path), 0600u);
    // Skips the folder and its slash to get the bare name, the form in which retired_copy_time
    // takes a copy's name.
    const std::string name = kept->path.substr(dir.size() + 1);
    EXPECT_TRUE(name.starts_with("labwright-pending.retired-")) << name;
    EXPECT_TRUE(retired_copy_time(file, name));
    EXPECT_FALSE(load_cache_text(file)->has_value());

    // Copies of another cache file and names that only look alike are not this file's copies.
    for (const std::string other : {"labwright-workflow.retired-1.json", "labwright-pending.retired-01.json",
                                    "labwright-pending.retired-1x.json", "labwright-pending.retired-.json"}) {
        EXPECT_FALSE(retired_copy_time(file, other)) << other;
        std::ofstream(dir + "/" + other) << "other";
        ::chmod((dir + "/" + other).c_str(), 0600);
    }
    // Together with "record 0" this makes three retirements more than the bound, so exactly
    // records 0, 1 and 2 must go.
    for (std::size_t i = 1; i <= max_retired_cache_files + 2; ++i) {
        ASSERT_TRUE(save_cache_text(file, text_writer("record " + std::to_string(i))).ok());
        ASSERT_TRUE(retire_cache_file(file).ok());
    }
    std::vector<std::string> copies;
    for (const std::string& f : test::list_dir(dir))
        if (retired_copy_time(file, f)) copies.push_back(test::read_file(dir + "/" + f));
    EXPECT_EQ(copies.size(), max_retired_cache_files);
    // The three oldest went.
    for (const std::string gone : {"record 0", "record 1", "record 2"})
        EXPECT_EQ(std::count(copies.begin(), copies.end(), gone), 0) << gone;
    EXPECT_EQ(std::count(copies.begin(), copies.end(), "record " + std::to_string(max_retired_cache_files + 2)), 1);
    EXPECT_EQ(test::read_file(dir + "/labwright-workflow.retired-1.json"), "other");
    EXPECT_EQ(test::read_file(dir + "/labwright-pending.retired-01.json"), "other");
}

// A clock set back: the kept copies carry later numbers than now. The new copy is numbered past
// them all, so it is the newest, and the pruning takes the oldest copy, never the one just made;
// the copies already there are read by their names as they are.
TEST_F(CacheFiles, RetirementAfterTheClockWasSetBackKeepsTheNewCopy) {
    const std::uint64_t later = 3000000000000000000u;  // 2065, in Unix nanoseconds
    ASSERT_TRUE(save_cache_text(file, text_writer("the record")).ok());
    // Fills the folder to its bound with copies numbered `later`, `later` + 1 and so on, all past
    // the present time, so one more copy forces a pruning.
    for (std::uint64_t i = 0; i < max_retired_cache_files; ++i) {
        const std::string copy = dir + "/labwright-pending.retired-" + std::to_string(later + i) + ".json";
        std::ofstream(copy) << "old " << i;
        ASSERT_EQ(::chmod(copy.c_str(), 0600), 0);
    }
    auto kept = retire_cache_file(file);
    ASSERT_TRUE(kept.ok()) << kept.error().text;
    // The number is one past the highest present rather than the clock's. Had the clock been used,
    // the new copy would have had the lowest number and been pruned first.
    EXPECT_EQ(kept->path, dir + "/labwright-pending.retired-" + std::to_string(later + max_retired_cache_files) + ".json");
    EXPECT_EQ(test::read_file(kept->path), "the record");
    std::vector<std::string> copies;
    for (const std::string& f : test::list_dir(dir))
        if (retired_copy_time(file, f)) copies.push_back(test::read_file(dir + "/" + f));
    EXPECT_EQ(copies.size(), max_retired_cache_files);
    // One copy over the bound means one removal, and "old 0" has the lowest number.
    EXPECT_EQ(std::count(copies.begin(), copies.end(), "old 0"), 0);
    EXPECT_EQ(std::count(copies.begin(), copies.end(), "old 1"), 1);

    // The next retirement follows on, whatever the clock says; a number past 64 bits as well.
    const std::string beyond = dir + "/labwright-pending.retired-99999999999999999999.json";
    std::ofstream(beyond) << "beyond";
    ASSERT_EQ(::chmod(beyond.c_str(), 0600), 0);
    ASSERT_TRUE(save_cache_text(file, text_writer("the next record")).ok());
    auto next = retire_cache_file(file);
    ASSERT_TRUE(next.ok()) << next.error().text;
    // Adding one carries through all the digits and makes the number 21 digits long. Copies must
    // then be ordered by value: compared as text, "1000..." would come before "9999..." and the
    // newest copy would look the oldest.
    EXPECT_EQ(next->path, dir + "/labwright-pending.retired-100000000000000000000.json");
    EXPECT_EQ(test::read_file(next->path), "the next record");
    EXPECT_EQ(test::read_file(kept->path), "the record");
    EXPECT_EQ(test::read_file(beyond), "beyond");
}

// The folder's flush fails after the rename: the record is in its kept copy all the same, and
// the copy says so beside the failure.
TEST_F(CacheFiles, AFailedFlushAfterTheRenameStillNamesTheKeptCopy) {
    ASSERT_TRUE(save_cache_text(file, text_writer("the record")).ok());
    // Installed after the save, so that only the retirement meets the failing flush.
    const test::FsyncSeam folder_fails(test::failing_folder_fsync(EIO));
    auto kept = retire_cache_file(file);
    // The result stays a success because the record has already moved; a plain error would suggest
    // that it is still under its own name.
    ASSERT_TRUE(kept.ok()) << kept.error().text;
    ASSERT_TRUE(kept->unflushed);
    EXPECT_EQ(kept->unflushed->text, "Input/output error (os error 5)");
    EXPECT_TRUE(cache_file_absent(file));
    EXPECT_EQ(test::read_file(kept->path), "the record");
}

// A file a load refuses is set aside whole, as a retired copy: made private, a link moved
// itself and its target left as it was; a file that is no longer the one judged is not moved.
TEST_F(CacheFiles, AnUnreadableFileIsSetAsideWholeAndPrivateNeverThroughALink) {
    ASSERT_TRUE(save_cache_text(file, text_writer("{\"context_id\":")).ok());
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // The identity is taken once and passed on, so that the file set aside is the one that was
    // judged and not merely one at the same path.
    auto judged = cache_file_identity(file);
    ASSERT_TRUE(judged);
    EXPECT_EQ(unsafe_cache_file_reason(*judged), "it is open to other users (mode 0644)");
    auto kept = set_aside_cache_file(file, *judged);
    ASSERT_TRUE(kept.ok()) << kept.error().text;
    EXPECT_TRUE(cache_file_absent(file));
    // The bytes are kept as they were, though the text breaks off in the middle of its JSON; only
    // the mode is tightened.
    EXPECT_EQ(test::read_file(kept->path), "{\"context_id\":");
    EXPECT_EQ(test::mode_of(kept->path), 0600u);

    const std::string target = tmp.path() + "/elsewhere.json";
    std::ofstream(target) << "not ours to move";
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    judged = cache_file_identity(file);
    ASSERT_TRUE(judged);
    // The identity describes the link itself, not the file it points to.
    EXPECT_EQ(unsafe_cache_file_reason(*judged), "it is a symbolic link");
    auto link = set_aside_cache_file(file, *judged);
    ASSERT_TRUE(link.ok()) << link.error().text;
    EXPECT_TRUE(cache_file_absent(file));
    char pointed[4096] = {};
    // readlink adds no terminating zero; the zeroed buffer, with one byte held back, supplies it.
    ASSERT_GT(::readlink(link->path.c_str(), pointed, sizeof pointed - 1), 0);
    EXPECT_EQ(std::string(pointed), target);
    EXPECT_EQ(test::read_file(target), "not ours to move");
    // chmod follows links, so making the moved link private in that way would have changed this
    // file's mode.
    EXPECT_EQ(test::mode_of(target), 0644u);
    // Only the target and the cache folder are here, so no copy was made outside the folder.
    EXPECT_EQ(test::list_dir(tmp.path()), (std::vector<std::string>{"elsewhere.json", "quorvelin"}));

    // Judged, then replaced by another file: nothing moves.
    ASSERT_TRUE(save_cache_text(file, text_writer("[")).ok());
    judged = cache_file_identity(file);
    // A save puts a new file in place by rename, so the path is the same but the identity taken
    // above no longer fits.
    ASSERT_TRUE(save_cache_text(file, text_writer("{}")).ok());
    auto changed = set_aside_cache_file(file, *judged);
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error().text, "the file changed since it was judged");
    EXPECT_EQ(test::read_file(file), "{}");
}

// A record that is one name of a file with more (a hard link to a file of the user's) is copied
// aside whole and private, and only its own name goes: the other name's file keeps its bytes
// and its mode. On a full disk the copy cannot be made: the record stays, the other file too,
// no half copy is left, and the text says the disk is full.
TEST_F(CacheFiles, AHardLinkedRecordIsCopiedAsideAndTheOtherNamesFileIsUntouched) {
    // Both names lead to one file with one mode. Renaming the record and making it private would
    // therefore turn the notes to 0600 too, which is why this case needs a copy.
    const std::string notes = tmp.path() + "/my-notes.json";
    for (const bool disk_full : {false, true}) {
        SCOPED_TRACE(disk_full ? "a full disk" : "room on the disk");
        std::ofstream(notes) << "{\"my\": \"notes\"}";
        ASSERT_EQ(::chmod(notes.c_str(), 0644), 0);
        // This save only serves to create the private folder; its file is removed at once so that
        // the hard link can take the name.
        ASSERT_TRUE(save_cache_text(file, text_writer("{}")).ok());  // the folder
        ASSERT_EQ(::unlink(file.c_str()), 0);
        ASSERT_EQ(::link(notes.c_str(), file.c_str()), 0);
        auto judged = cache_file_identity(file);
        ASSERT_TRUE(judged);
        EXPECT_EQ(unsafe_cache_file_reason(*judged), "it has 2 hard links");
        // Holding the seam in an optional limits the full disk to the one call under test; it is
        // reset before the files are examined.
        std::optional<test::DiskFull> full;
        if (disk_full) full.emplace();
        auto kept = set_aside_cache_file(file, *judged);
        full.reset();
        EXPECT_EQ(test::read_file(notes), "{\"my\": \"notes\"}");
        EXPECT_EQ(test::mode_of(notes), 0644u);
        if (disk_full) {
            ASSERT_FALSE(kept.ok());
            // The copy's number depends on the clock, so only the text before and after it is
            // compared.
            EXPECT_TRUE(kept.error().text.starts_with("the disk is full: labwright-pending.retired-")) << kept.error().text;
            EXPECT_TRUE(kept.error().text.ends_with(".json cannot be written (No space left on device (os error 28))"))
                << kept.error().text;
            // The record's name is still there and the copy begun on the full disk has been
            // removed.
            EXPECT_EQ(test::list_dir(dir), std::vector<std::string>{"labwright-pending.json"});
            continue;
        }
        ASSERT_TRUE(kept.ok()) << kept.error().text;
        EXPECT_TRUE(cache_file_absent(file));
        EXPECT_EQ(test::read_file(kept->path), "{\"my\": \"notes\"}");
        EXPECT_EQ(test::mode_of(kept->path), 0600u);
        struct stat meta {};
        ASSERT_EQ(::lstat(notes.c_str(), &meta), 0);
        // The count falls from 2 to 1: the record's name was removed, while the notes kept theirs.
        EXPECT_EQ(meta.st_nlink, 1u);
        // The next pass expects the record to be alone in the folder, so this pass must clear its
        // copy away.
        ASSERT_EQ(::unlink(kept->path.c_str()), 0);
    }
}

// A kept copy is bounded as the record is: a record at the bound is kept, renamed or copied; one
// past it, a sparse one by its length, is refused with its name and size before anything is
// written or moved, whether it would be renamed (one name) or copied (a hard link).
TEST_F(CacheFiles, AKeptCopyIsNeverLargerThanTheBound) {
    enum class Way { retired, set_aside, hard_link_set_aside };
    const std::pair<Way, const char*> ways[] = {{Way::retired, "one name, retired"},
                                                {Way::set_aside, "one name, set aside"},
                                                {Way::hard_link_set_aside, "a hard link, set aside"}};
    struct Size {
        const char* name;
        off_t bytes;
        bool sparse;
    };
    // The bound is inclusive: 65536 bytes are kept and 65537 refused. The sparse file has a length
    // of 536870912 bytes but needs little disk space, so it shows that the length counts and not
    // the blocks in use.
    const Size sizes[] = {{"at the bound", 65536, false}, {"one past it", 65537, false},
                          {"sparse, 512 MiB long", off_t{512} << 20, true}};
    const std::string other = tmp.path() + "/other-name.json";
    for (const auto& [way, way_name] : ways) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(way_name) + " · " + size.name);
            ASSERT_TRUE(save_cache_text(file, text_writer("{}")).ok());  // the folder
            ASSERT_EQ(::unlink(file.c_str()), 0);
            // For the hard link the content is made under the other name and then linked into the
            // folder; in the other ways it is made directly at the record's path.
            const std::string made = way == Way::hard_link_set_aside ? other : file;
            ASSERT_TRUE(test::make_file_of_length(made, size.bytes, size.sparse));
            if (way == Way::hard_link_set_aside) {
                ASSERT_EQ(::link(other.c_str(), file.c_str()), 0);
            }
            auto judged = cache_file_identity(file);
            ASSERT_TRUE(judged);
            // retire_cache_file takes only the path, while setting aside also needs the identity
            // of the file that was judged.
            auto kept = way == Way::retired ? retire_cache_file(file) : set_aside_cache_file(file, *judged);
            if (size.bytes <= static_cast<off_t>(max_cache_file_bytes)) {
                ASSERT_TRUE(kept.ok()) << kept.error().text;
                EXPECT_TRUE(cache_file_absent(file));
                EXPECT_EQ(test::read_file(kept->path), std::string(static_cast<std::size_t>(size.bytes), 'x'));
                ASSERT_EQ(::unlink(kept->path.c_str()), 0);
            } else {
                ASSERT_FALSE(kept.ok());
                // The size in the message is the file's length, so the sparse file is reported as
                // 536870912 bytes.
                EXPECT_EQ(kept.error().text, "labwright-pending.json is " + std::to_string(size.bytes) +
                                                 " bytes, more than the 65536 bytes a kept copy may hold");
                EXPECT_EQ(test::list_dir(dir), std::vector<std::string>{"labwright-pending.json"});
                // The name alone could hide a rewritten or replaced file; an equal identity shows
                // that the refusal came before the record was touched.
                EXPECT_EQ(cache_file_identity(file), judged);
                ASSERT_EQ(::unlink(file.c_str()), 0);
            }
            ::unlink(other.c_str());
        }
    }
}

// A kept copy whose name is as long as a name may be (255 bytes) leaves no room for one past
// its number: it is stepped over, the copy is numbered after the others, and both stay.
TEST_F(CacheFiles, AKeptCopyNameInTheWayIsSteppedOver) {
    const std::string around = "labwright-pending.retired-.json";
    // The fixed parts take 31 bytes, which leaves 224 nines. One more than that number has 225
    // digits and would need a name of 256 bytes, too long to create.
    const std::string longest = dir + "/labwright-pending.retired-" + std::string(255 - around.size(), '9') + ".json";
    ASSERT_TRUE(save_cache_text(file, text_writer("the record")).ok());
    ASSERT_EQ(longest.size() - dir.size() - 1, 255u);
    std::ofstream(longest) << "in the way";
    ASSERT_EQ(::chmod(longest.c_str(), 0600), 0);
    const std::string earlier = dir + "/labwright-pending.retired-99999999999999999999.json";
    std::ofstream(earlier) << "earlier";
    ASSERT_EQ(::chmod(earlier.c_str(), 0600), 0);
    auto kept = retire_cache_file(file);
    ASSERT_TRUE(kept.ok()) << kept.error().text;
    // The number follows the highest copy that leaves room for a successor: twenty nines plus one,
    // although the longest name holds a far larger number.
    EXPECT_EQ(kept->path, dir + "/labwright-pending.retired-100000000000000000000.json");
    EXPECT_EQ(test::read_file(kept->path), "the record");
    EXPECT_EQ(test::read_file(longest), "in the way");
    EXPECT_EQ(test::read_file(earlier), "earlier");
}

// A full disk: a retirement is a rename and goes on; a save says that the disk is full, names
// its file, keeps the previous record and leaves no temporary behind.
TEST_F(CacheFiles, OnAFullDiskARetirementGoesOnAndASaveSaysTheDiskIsFull) {
    ASSERT_TRUE(save_cache_text(file, text_writer("previous")).ok());
    // Begins only after the first save, which needs room for its data, and lasts to the end of the
    // test, so the retirement below runs on the full disk too.
    const test::DiskFull full;
    auto saved = save_cache_text(file, text_writer("next"));
    ASSERT_FALSE(saved.ok());
    // The message names the record and not the temporary whose writing failed, since the record is
    // the file a user would know.
    EXPECT_EQ(saved.error().text, "the disk is full: labwright-pending.json cannot be written (No space left on device "
                                  "(os error 28))");
    // Here the save removes its temporary, unlike after a failed rename, where the finished
    // temporary stays.
    EXPECT_EQ(test::list_dir(dir), std::vector<std::string>{"labwright-pending.json"});
    EXPECT_EQ(test::read_file(file), "previous");
    auto kept = retire_cache_file(file);
    ASSERT_TRUE(kept.ok()) << kept.error().text;
    EXPECT_EQ(test::read_file(kept->path), "previous");
}

TEST_F(CacheFiles, RetirementOfAnUnsafeOrMissingFileOrAFailedRenameMovesNothing) {
    ASSERT_TRUE(save_cache_text(file, text_writer("record")).ok());
    {
        // The inner block ends the seam, so the refusals further down come from the file's own
        // state and not from a failing rename.
        test::RenameSeam seam([](const char*, const char*) {
            errno = EIO;
            return -1;
        });
        auto failed = retire_cache_file(file);
        ASSERT_FALSE(failed.ok());
        EXPECT_TRUE(failed.error().text.starts_with("labwright-pending.json cannot be renamed to labwright-pending.retired-"))
            << failed.error().text;
        EXPECT_TRUE(failed.error().text.ends_with(".json: Input/output error (os error 5)")) << failed.error().text;
    }
    EXPECT_EQ(test::list_dir(dir), std::vector<std::string>{"labwright-pending.json"});
    // A retirement refuses a file open to other users, which set_aside_cache_file would take and
    // make private.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    auto shared = retire_cache_file(file);
    ASSERT_FALSE(shared.ok());
    EXPECT_EQ(shared.error().text, "unsafe pending cache file");
    EXPECT_EQ(test::list_dir(dir), std::vector<std::string>{"labwright-pending.json"});
    ASSERT_EQ(::unlink(file.c_str()), 0);
    // Unlike a load, for which a missing file is a success without a value, a retirement of
    // nothing is an error.
    EXPECT_FALSE(retire_cache_file(file).ok());
    EXPECT_TRUE(test::list_dir(dir).empty());
}

TEST_F(CacheFiles, WriterFailureAndOversizeWriteNothing) {
    ASSERT_TRUE(save_cache_text(file, text_writer("previous")).ok());
    // The writer's own text reaches the caller unchanged, while the kind reported by the save is
    // `other`.
    auto failed = save_cache_text(file, [] { return Result<std::string>(invalid_data("invalid UTF-8 in JSON string")); });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, ErrorKind::other);
    EXPECT_EQ(failed.error().text, "invalid UTF-8 in JSON string");

    // One byte over the limit is refused as bad input, and the folder listing below shows that no
    // temporary was left for it.
    auto big = save_cache_text(file, text_writer(std::string(max_cache_file_bytes + 1, 'x')));
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.error().kind, ErrorKind::invalid_input);
    EXPECT_EQ(big.error().text, "pending cache exceeds 64 KiB");
    EXPECT_EQ(test::read_file(file), "previous");
    EXPECT_EQ(test::list_dir(dir), std::vector<std::string>{"labwright-pending.json"});

    // Exactly the limit is accepted by the save and by the load. Were the two limits to differ, a
    // save could write a record that no load takes back.
    ASSERT_TRUE(save_cache_text(file, text_writer(std::string(max_cache_file_bytes, 'y'))).ok());
    auto loaded = load_cache_text(file);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    EXPECT_EQ(loaded->value().size(), max_cache_file_bytes);
}

TEST_F(CacheFiles, OversizedFileIsRefusedBeforeOpening) {
    ASSERT_TRUE(save_cache_text(file, text_writer("{}")).ok());
    // Written directly, because a save would refuse this size.
    test::write_file(file, std::string(max_cache_file_bytes + 1, ' '));
    int opened = 0;
    test::BeforeOpenSeam seam(file, [&] { ++opened; });
    auto loaded = load_cache_text(file);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().kind, ErrorKind::invalid_data);
    EXPECT_EQ(loaded.error().text, "pending cache too large");
    // The size in the metadata is enough to refuse the file, so it is not even opened.
    EXPECT_EQ(opened, 0);
}

TEST_F(CacheFiles, FileThatGrowsAfterItsMetadataIsRefusedByBytesRead) {
    ASSERT_TRUE(save_cache_text(file, text_writer("{}")).ok());
    // The metadata shows 2 bytes, and then the seam appends 65536 more before the open. Appending
    // keeps it the same file, so the check for a swapped file does not catch this; only counting
    // the bytes read does.
    test::BeforeOpenSeam seam(file, [&] {
        std::ofstream(file, std::ios::binary | std::ios::app) << std::string(max_cache_file_bytes, ' ');
    });
    auto loaded = load_cache_text(file);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().text, "pending cache too large");
}

// Each case makes the file or directory unsafe in one way; load and save both refuse it.
TEST_F(CacheFiles, UnsafeFilesAndDirectoriesAreRefused) {
    struct Case {
        const char* name;
        // The changes are made through callbacks so that each starts from a valid record. An
        // ASSERT inside one returns from the callback only, not from the test.
        std::function<void(const std::string& dir, const std::string& file)> spoil;
        const char* message;
        bool save_refused;
    };
    // Changing the owner needs root, so the two chown cases pass only there. As root can open
    // files whatever their owner and mode, the refusals must come from inspecting the metadata and
    // not from a failing open.
    const std::vector<Case> cases = {
        {"file 0640", [](auto&, auto& f) { ::chmod(f.c_str(), 0640); }, "unsafe pending cache file", true},
        {"file 0604", [](auto&, auto& f) { ::chmod(f.c_str(), 0604); }, "unsafe pending cache file", true},
        {"directory 0750", [](auto& d, auto&) { ::chmod(d.c_str(), 0750); }, "pending cache directory must be private",
         true},
        {"directory 0701", [](auto& d, auto&) { ::chmod(d.c_str(), 0701); }, "pending cache directory must be private",
         true},
        {"second hard link",
         [](auto& d, auto& f) { ASSERT_EQ(::link(f.c_str(), (d + "/second").c_str()), 0); },
         "unsafe pending cache file", true},
        {"symbolic link to a private file",
         [](auto& d, auto& f) {
             const std::string real = d + "/real.json";
             ASSERT_EQ(::rename(f.c_str(), real.c_str()), 0);
             // The target is the valid private file itself, so the link alone is the reason for
             // the refusal.
             ASSERT_EQ(::symlink(real.c_str(), f.c_str()), 0);
         },
         "unsafe pending cache file", true},
        {"file of another owner", [](auto&, auto& f) { ASSERT_EQ(::chown(f.c_str(), 4242, 4242), 0); },
         "unsafe pending cache file", true},
        {"directory of another owner", [](auto& d, auto&) { ASSERT_EQ(::chown(d.c_str(), 4242, 4242), 0); },
         "pending cache directory must be private", true},
        {"directory is a symbolic link to a private directory",
         [](auto& d, auto&) {
             // The renamed folder keeps its private mode, so again only the link is at fault.
             const std::string other_dir = d + "-elsewhere";
             ASSERT_EQ(::rename(d.c_str(), other_dir.c_str()), 0);
             ASSERT_EQ(::symlink(other_dir.c_str(), d.c_str()), 0);
         },
         "pending cache directory must be private", true},
        {"a directory where the file should be",
         [](auto&, auto& f) {
             ASSERT_EQ(::unlink(f.c_str()), 0);
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
         },
         "unsafe pending cache file", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, since a changed owner or a replaced folder would spoil the
        // next one.
        TempDir root;
        const std::string d = root.path() + "/quorvelin";
        const std::string f = d + "/labwright-pending.json";
        ASSERT_TRUE(save_cache_text(f, text_writer("kept")).ok());
        c.spoil(d, f);
        auto loaded = load_cache_text(f);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().kind, ErrorKind::permission_denied);
        EXPECT_EQ(loaded.error().text, c.message);
        // The save checks the folder and the existing file before replacing it and gives the same
        // message as the load. Without that check its rename would quietly replace a link or a
        // shared file.
        auto saved = save_cache_text(f, text_writer("replaced"));
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().text, c.message);
        // Nothing was replaced by the refused save.
        struct stat st {};
        // stat follows links, so the linked cases also check the content behind the link; the case
        // with a directory in the file's place is passed over.
        if (::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            EXPECT_EQ(test::read_file(f), "kept");
        }
    }
}

TEST_F(CacheFiles, FileSwappedBetweenMetadataAndOpenIsRefused) {
    ASSERT_TRUE(save_cache_text(file, text_writer("original")).ok());
    const std::string intruder = dir + "/intruder";
    {
        // The intruder is private and has one name, so it would pass the checks on its own. It is
        // refused because the opened file is not the one whose metadata was read.
        test::BeforeOpenSeam seam(file, [&] {
            test::write_file(intruder, "swapped");
            ::chmod(intruder.c_str(), 0600);
            ::rename(intruder.c_str(), file.c_str());
        });
        auto loaded = load_cache_text(file);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().kind, ErrorKind::permission_denied);
        EXPECT_EQ(loaded.error().text, "pending cache changed during open");
    }
    {
        const std::string target = dir + "/target";
        test::write_file(target, "{}");
        ::chmod(target.c_str(), 0600);
        // The record is a plain private file when its metadata is read and a link by the time it
        // is opened. The open does not follow the link and fails with error 40, so the comparison
        // of identities is not reached.
        test::BeforeOpenSeam seam(file, [&] {
            ::unlink(file.c_str());
            ::symlink(target.c_str(), file.c_str());
        });
        auto loaded = load_cache_text(file);
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().text, "Too many levels of symbolic links (os error 40)");
    }
}

TEST_F(CacheFiles, PathsWithoutParent) {
    // "/" has no parent folder to check, so both calls fail on the path itself, with the same kind
    // but different texts.
    auto loaded = load_cache_text("/");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().kind, ErrorKind::invalid_input);
    EXPECT_EQ(loaded.error().text, "pending cache path");
    auto saved = save_cache_text("/", text_writer("{}"));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().kind, ErrorKind::invalid_input);
    EXPECT_EQ(saved.error().text, "cache path has no parent");
}

}  // namespace
}  // namespace lw
