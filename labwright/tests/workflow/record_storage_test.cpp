// The saved change's record on disk as a user meets it through the window: a retirement after
// the clock was set back, a folder flush that fails after the rename, and a record file that
// cannot be read, each from its start to a new change, with the requests the service received
// and the cache files after each step.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "client/cache_files.hpp"
#include "core/apply.hpp"
#include "core/core_test_util.hpp"
#include "libc_faults.hpp"
#include "review_world.hpp"
#include "workflow/launch.hpp"
#include "workflow/launchers.hpp"
#include "workflow/write_ahead.hpp"

namespace lw::test {
namespace {

const std::string candidate_ready = "candidate ready · edit the single declared file";

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The record a file beside the cache holds; none when it is missing or unreadable.
std::optional<WorkflowCache> record_in(const std::string& path) {
    auto loaded = load_workflow_cache(path);
    return loaded ? *loaded : std::nullopt;
}

unsigned mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777u : 0xFFFFu;
}

// One window on the world's cache and service, connected as a user opens it.
class RecordStorage : public ::testing::Test {
public:  // the cases below write through it
    ReviewWorld world;
    RecordingHost host;
    RecordingHooks hooks;
    std::shared_ptr<Workbench> wb;

    void SetUp() override {
        host.run_inline = true;
        wb = build_workbench(false, env_of({}));
        wb->connection.client_source = world.client_source();
        launch(connect_service, *wb, host);
        pump();
    }
    void pump() {
        tick(*wb, std::move(*take_all(*wb->handles.message_queue)), at(), hooks);
        ASSERT_FALSE(wb->handles.mutation_busy->load()) << wb->workflow.status;
    }
    Shown press_create() {
        launch(start_candidate, *wb, host);
        pump();
        return wb->workflow.status;
    }
    Shown press_retire() {
        launch(retire_workflow, *wb, host);
        pump();
        return wb->workflow.status;
    }
    // Puts `text` in place of the record file, with `mode`.
    void write_record(const std::string& text, mode_t mode) {
        const std::string path = world.workflow_path();
        ::unlink(path.c_str());
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    // A file outside the cache folder.
    std::string outside() const { return world.cache_home() + "/elsewhere.json"; }
    // The cache folder's files, the lock file left out.
    std::vector<std::string> cache_files() const {
        std::vector<std::string> names = names_in(world.cache_dir());
        std::erase(names, "labwright-workflow.json.lock");
        return names;
    }
    // The next change: a new record whose creation key is the one request it made.
    void expect_new_change(const std::vector<std::string>& earlier_keys) {
        EXPECT_EQ(press_create(), candidate_ready);
        const auto next = world.workflow();
        ASSERT_TRUE(next);
        EXPECT_EQ(std::count(earlier_keys.begin(), earlier_keys.end(), next->create_key), 0);
        std::vector<std::string> keys = earlier_keys;
        keys.push_back(next->create_key);
        EXPECT_EQ(world.keys_of("candidate.create"), keys);
        EXPECT_EQ(world.keyed().size(), keys.size());
        EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
    }
};

const std::string asks_one_key =
    "Press Retire saved change again to confirm: it sets aside 1 saved key of an unfinished change, kept beside the cache "
    "for investigation";

// 32 kept copies whose names carry a later time than now: the retirement keeps the record in a
// copy numbered past them, which the text names and which exists, and the oldest copy goes.
// A step mended again and again: each refused key is set aside with its refusal, the latest 8
// of them are kept, a refusal of another step's key stays, and the record stays within its
// bound; a key without a refusal kept is never set aside.
TEST(MendedKeys, TheLatestSetAsideKeysStayWithTheirRefusalsWithinTheBound) {
    const ServiceError refusal{"invalid_edit", std::string(max_kept_refusal_bytes, 'm'), false};
    WorkflowCache cache;
    cache.create_key = "candidate-1";
    cache.candidate_id = "c1";
    cache.approve_key = "approval-refused";
    keep_job_key_refusal(cache, "approval-refused", refusal);
    cache.propose_key = "proposal-0";
    EXPECT_FALSE(supersede_refused_key(cache, cache.propose_key)) << "a pending key is never set aside";
    EXPECT_EQ(cache.propose_key, "proposal-0");
    for (int n = 1; n <= 20; ++n) {
        keep_job_key_refusal(cache, *cache.propose_key, refusal);
        ASSERT_TRUE(supersede_refused_key(cache, cache.propose_key));
        EXPECT_FALSE(cache.propose_key);
        cache.propose_key = "proposal-" + std::to_string(n);
    }
    std::vector<std::string> kept;
    for (const KeyRefusal& r : cache.refused_keys) kept.push_back(r.key);
    EXPECT_EQ(kept, (std::vector<std::string>{"approval-refused", "proposal-12", "proposal-13", "proposal-14", "proposal-15",
                                              "proposal-16", "proposal-17", "proposal-18", "proposal-19"}));
    auto text = write_workflow_cache_json(cache);
    ASSERT_TRUE(text.ok());
    auto read = read_workflow_cache_json(*text);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, cache);
}

TEST_F(RecordStorage, AfterTheClockWasSetBackTheKeptCopyIsTheOneTheTextNames) {
    EXPECT_EQ(press_create(), candidate_ready);
    const WorkflowCache record = *world.workflow();
    const std::uint64_t later = 3000000000000000000u;  // 2065, in Unix nanoseconds
    const auto copy_name = [](std::uint64_t number) {
        return "labwright-workflow.retired-" + std::to_string(number) + ".json";
    };
    std::vector<std::string> before{"labwright-workflow.json"};
    for (std::uint64_t i = 0; i < max_retired_cache_files; ++i) {
        WorkflowCache older = record;
        older.create_key = "candidate-older-" + std::to_string(i);
        const std::string path = world.cache_dir() + "/" + copy_name(later + i);
        ASSERT_TRUE(save_workflow_cache(path, older));
        before.push_back(copy_name(later + i));
    }
    std::sort(before.begin(), before.end());
    ASSERT_EQ(cache_files(), before);

    EXPECT_EQ(press_retire(), asks_one_key);
    EXPECT_EQ(cache_files(), before);
    const std::string kept = copy_name(later + max_retired_cache_files);
    EXPECT_EQ(press_retire(), "Saved change retired to " + kept + "; Create candidate starts a new change");
    EXPECT_EQ(record_in(world.cache_dir() + "/" + kept), record);
    // The record moved to its copy, and the oldest copy went.
    std::vector<std::string> after = before;
    std::erase(after, "labwright-workflow.json");
    std::erase(after, copy_name(later));
    after.push_back(kept);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(cache_files(), after);

    expect_new_change({record.create_key});
}

// The folder's flush fails after Retire's rename: the text says the record was moved, where it
// is, and what the failed flush risks; nothing is left to retire and the next change starts.
TEST_F(RecordStorage, AFailedFlushAfterTheRenameSaysWhereTheRecordIs) {
    EXPECT_EQ(press_create(), candidate_ready);
    const WorkflowCache record = *world.workflow();
    EXPECT_EQ(press_retire(), asks_one_key);
    Shown retired;
    {
        const FsyncSeam folder_fails(failing_folder_fsync(EIO));
        retired = press_retire();
    }
    const std::vector<std::string> files = cache_files();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(retired_copy_time(world.workflow_path(), files[0])) << files[0];
    EXPECT_EQ(retired, "Saved change retired to " + files[0] +
                           "; Create candidate starts a new change; the cache folder's flush failed (Input/output error "
                           "(os error 5)), so a crash before it reaches the disk may bring the record back as the saved "
                           "change");
    EXPECT_EQ(record_in(world.cache_dir() + "/" + files[0]), record);
    EXPECT_FALSE(wb->workflow.current_candidate);

    EXPECT_EQ(press_retire(), "Saved change retirement blocked: no saved change to retire; Create candidate starts a new one");
    expect_new_change({record.create_key});
}

// A record file that cannot be read, as it is left on disk.
struct UnreadableCase {
    std::string name;
    std::function<void(RecordStorage&, const std::string& record_text)> leave;
    std::string reason;
    bool link = false;
    bool hard_link = false;  // the record is one name of a file of the user's, outside()
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableRecordFile : public RecordStorage, public ::testing::WithParamInterface<UnreadableCase> {};

// Create candidate and every other step name Retire; Retire asks, saying that the record cannot
// be read and why, then keeps the file aside whole (private, a link moved itself); then Create
// candidate starts clean.
TEST_P(UnreadableRecordFile, RetireKeepsItAsideAndCreateCandidateStartsClean) {
    const UnreadableCase& c = GetParam();
    EXPECT_EQ(press_create(), candidate_ready);
    const WorkflowCache record = *world.workflow();
    const std::string text = bytes_of(world.workflow_path());
    c.leave(*this, text);
    const std::string left = c.link ? bytes_of(outside()) : bytes_of(world.workflow_path());
    const mode_t left_mode = mode_of(c.link ? outside() : world.workflow_path());
    const std::string cannot_be_read = "the saved record is unreadable: Retire saved change keeps it aside, then Create "
                                       "candidate starts anew (labwright-workflow.json: " + c.reason + ")";

    for (int press = 0; press < 2; ++press) EXPECT_EQ(press_create(), "Candidate blocked or unresolved: " + cannot_be_read);
    launch(recover_workflow, *wb, host);
    pump();
    EXPECT_EQ(wb->workflow.status, "Saved workflow recovery blocked or uncertain: " + cannot_be_read +
                                       "; the workflow cache holds no usable saved key, so nothing was sent");
    EXPECT_EQ(world.keys_of("candidate.create"), std::vector<std::string>{record.create_key});
    EXPECT_EQ(cache_files(), std::vector<std::string>{"labwright-workflow.json"});

    const std::string question = "Press Retire saved change again to keep the saved change's unreadable record aside "
                                 "whole, as a private copy beside the cache (any keys in it stay there); then Create "
                                 "candidate starts a new change. labwright-workflow.json cannot be read: " + c.reason;
    EXPECT_EQ(press_retire(), question);
    EXPECT_EQ(cache_files(), std::vector<std::string>{"labwright-workflow.json"});
    const Shown retired = press_retire();
    const std::vector<std::string> files = cache_files();
    ASSERT_EQ(files.size(), 1u);
    const std::string kept = world.cache_dir() + "/" + files[0];
    ASSERT_TRUE(retired_copy_time(world.workflow_path(), files[0])) << files[0];
    EXPECT_EQ(retired, "Saved change retired to " + files[0] + "; Create candidate starts a new change");
    if (c.link) {
        char target[4096] = {};
        ASSERT_GT(::readlink(kept.c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target), outside());
        EXPECT_EQ(mode_of(outside()), left_mode);
        EXPECT_EQ(bytes_of(outside()), left);
    } else {
        EXPECT_EQ(bytes_of(kept), left);
        EXPECT_EQ(mode_of(kept), 0600u);
    }
    if (c.hard_link) {
        // Copied aside: the user's file keeps its bytes and its mode.
        EXPECT_EQ(mode_of(outside()), 0644u);
        EXPECT_EQ(bytes_of(outside()), left);
    }

    expect_new_change({record.create_key});
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"labwright-workflow.json", files[0]}));
}

// A member name as the record writes it, the first of the text.
const std::string first_member = "{\"context_id\":";

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableRecordFile,
    ::testing::Values(
        UnreadableCase{"truncated",
                       [](RecordStorage& t, const std::string& text) {
                           t.write_record(text.substr(0, 60), 0600);
                       },
                       "its text does not read as a saved change: EOF while parsing a value at line 1 column 60"},
        UnreadableCase{"mistyped",
                       [](RecordStorage& t, const std::string& text) {
                           std::string mistyped = text;
                           const std::size_t value = mistyped.find('"', first_member.size());
                           mistyped.replace(value, mistyped.find('"', value + 1) - value + 1, "5");
                           t.write_record(mistyped, 0600);
                       },
                       "its text does not read as a saved change: invalid type: integer `5`, expected a string at "
                       "line 1 column 15"},
        UnreadableCase{"duplicate_member",
                       [](RecordStorage& t, const std::string& text) {
                           t.write_record(
                               first_member + "\"c0\"," + text.substr(1), 0600);
                       },
                       "its text does not read as a saved change: duplicate field `context_id` at line 1 column 31"},
        UnreadableCase{"mode_0644",
                       [](RecordStorage& t, const std::string& text) {
                           t.write_record(text, 0644);
                       },
                       "it is open to other users (mode 0644)"},
        UnreadableCase{"symbolic_link",
                       [](RecordStorage& t, const std::string& text) {
                           RecordStorage& u = t;
                           std::ofstream(u.outside(), std::ios::binary) << text;
                           ASSERT_EQ(::chmod(u.outside().c_str(), 0600), 0);
                           ASSERT_EQ(::unlink(u.world.workflow_path().c_str()), 0);
                           ASSERT_EQ(::symlink(u.outside().c_str(), u.world.workflow_path().c_str()), 0);
                       },
                       "it is a symbolic link", true},
        UnreadableCase{"hard_link_to_a_file_of_the_user",
                       [](RecordStorage& t, const std::string& text) {
                           RecordStorage& u = t;
                           std::ofstream(u.outside(), std::ios::binary) << text;
                           ASSERT_EQ(::chmod(u.outside().c_str(), 0644), 0);
                           ASSERT_EQ(::unlink(u.world.workflow_path().c_str()), 0);
                           ASSERT_EQ(::link(u.outside().c_str(), u.world.workflow_path().c_str()), 0);
                       },
                       "it has 2 hard links", false, true}),
    [](const auto& info) { return info.param.name; });

// A record longer than a kept copy may be (a hard link to a sparse file of the user's, a sparse
// file, one byte past the bound) cannot be kept aside: every step names moving it out with its
// size, Retire refuses at its first press and every press after, and nothing is written; once it
// is moved out, Create candidate starts a new change.
TEST_F(RecordStorage, ARecordTooLargeToKeepIsNamedWithItsSizeAndNothingIsWritten) {
    struct Case {
        const char* name;
        off_t bytes;
        bool sparse, hard_link;
    };
    const Case cases[] = {{"a hard link to a sparse 512 MiB file", off_t{512} << 20, true, true},
                          {"a sparse 512 MiB file", off_t{512} << 20, true, false},
                          {"one byte past the bound", 65537, false, false}};
    EXPECT_EQ(press_create(), candidate_ready);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = world.workflow_path();
        const std::string made = c.hard_link ? outside() : path;
        ASSERT_EQ(::unlink(path.c_str()), 0);
        ASSERT_TRUE(make_file_of_length(made, c.bytes, c.sparse));
        if (c.hard_link) {
            ASSERT_EQ(::link(outside().c_str(), path.c_str()), 0);
        }
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const std::string too_large = "the saved record is too large to keep aside: move labwright-workflow.json out of the "
                                      "cache folder, then Create candidate starts anew (labwright-workflow.json is " +
                                      std::to_string(c.bytes) + " bytes, more than the 65536 bytes a kept copy may hold)";

        EXPECT_EQ(press_create(), "Candidate blocked or unresolved: " + too_large);
        for (int press = 0; press < 2; ++press) EXPECT_EQ(press_retire(), "Saved change retirement blocked: " + too_large);
        EXPECT_EQ(cache_files(), std::vector<std::string>{"labwright-workflow.json"});
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, c.bytes);
        EXPECT_EQ(after.st_blocks, before.st_blocks);

        ASSERT_EQ(::unlink(path.c_str()), 0);  // moved out, as the text says
        ::unlink(outside().c_str());
        expect_new_change(world.keys_of("candidate.create"));
    }
}

// Asked about one unreadable file, pressed over another: asked again, nothing moved; a file
// mended meanwhile is retired as a record.
TEST_F(RecordStorage, AQuestionAboutOneUnreadableFileSetsNoOtherAside) {
    EXPECT_EQ(press_create(), candidate_ready);
    const WorkflowCache record = *world.workflow();
    const std::string text = bytes_of(world.workflow_path());
    ASSERT_EQ(::chmod(world.workflow_path().c_str(), 0640), 0);
    EXPECT_TRUE(press_retire().str().ends_with("labwright-workflow.json cannot be read: it is open to other users (mode 0640)"))
        << wb->workflow.status;
    write_record(text.substr(0, 10), 0600);
    EXPECT_TRUE(press_retire().str().ends_with(
        "labwright-workflow.json cannot be read: its text does not read as a saved change: EOF while parsing a string at "
        "line 1 column 10"))
        << wb->workflow.status;
    EXPECT_EQ(cache_files(), std::vector<std::string>{"labwright-workflow.json"});
    EXPECT_EQ(bytes_of(world.workflow_path()), text.substr(0, 10));

    world.save_workflow(record);
    EXPECT_EQ(press_retire(), asks_one_key);
    EXPECT_EQ(cache_files(), std::vector<std::string>{"labwright-workflow.json"});
}

}  // namespace
}  // namespace lw::test
