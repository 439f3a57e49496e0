/*
 * Follows a session from bytes to the rows built on it. The first tests cover parsing, the schema
 * check and file reading, where failures come back as an AppError whose kind, position and text
 * are checked. The next build a SessionModel from one shared document and switch it between its
 * current and baseline side, which replaces the entities, edges and frame tree together. The last
 * cover row values and texts that are shared between copies or made on first read. Two loading
 * tests fork, because they lower a limit that holds for the whole process, and report through the
 * child's exit status.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>

#include "model/json_util.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"

namespace qv {
namespace {

// Depth 2 gives "[[]]". Depth 0 gives an empty string, which is not valid JSON.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParseSession, ReaderErrorKeepsLineAndColumn) {
    auto r = parse_session_json("{\n  \"a\": 1,\n  \"b\": x\n}");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::Other);
    EXPECT_EQ(r.error().line, 3u);
    EXPECT_NE(r.error().message.find("line 3, column"), std::string::npos) << r.error().message;
    EXPECT_EQ(r.error().message.find("[json.exception"), std::string::npos);

    // 1e999 is well-formed JSON but beyond the range of a double, so it fails as a number and not
    // as syntax.
    auto overflow = parse_session_json(R"({"x":1e999})");
    ASSERT_FALSE(overflow.ok());
    EXPECT_EQ(overflow.error().message, "number overflow parsing '1e999'");

    auto empty = session_from_bytes("");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().line, 1u);
    EXPECT_NE(empty.error().message, kUnsupportedSchemaMessage);
}

TEST(ParseSession, BoundsNestingDepth) {
    EXPECT_TRUE(parse_session_json(nested(kSessionDepthLimit)).ok());
    // One bracket too many is refused where it opens: with a limit of 512 the error points at
    // column 513, before any closing bracket is reached.
    auto deep = parse_session_json(nested(kSessionDepthLimit + 1));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().line, 1u);
    EXPECT_EQ(deep.error().column, kSessionDepthLimit + 1);
    EXPECT_NE(deep.error().message.find("nesting depth exceeds 512"), std::string::npos);

    // Objects count like arrays, and brackets inside strings do not count.
    std::string objects;
    for (std::size_t i = 0; i < kSessionDepthLimit + 1; ++i) objects += "{\"k\":";
    objects += "1" + std::string(kSessionDepthLimit + 1, '}');
    EXPECT_FALSE(parse_session_json(objects).ok());
    const std::string in_string = "{\"s\":\"" + std::string(5000, '[') + "\"}";
    EXPECT_TRUE(parse_session_json(in_string).ok());

    // Very deep input is refused without recursion trouble.
    EXPECT_FALSE(parse_session_json(nested(200000)).ok());
}

TEST(ParseSession, SchemaMustMatchExactly) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"schema":"quorvelin.terminal-session/1"})", true},
        {R"({"schema":"quorvelin.terminal-session/1","entities":{}})", true},
        {R"({"schema":"quorvelin.terminal-session/1 "})", false},
        {R"({"schema":"quorvelin.terminal-session/2"})", false},
        {R"({"schema":1})", false},
        {R"({})", false},
        {R"([])", false},
        {R"("quorvelin.terminal-session/1")", false},
        {R"(7)", false},
    };
    // The schema string is compared whole, so a trailing space or another number fails. Roots that
    // are not objects get the same message as a wrong schema. The second case passes with entities
    // as an object, so the type of that member is not part of this check.
    for (const auto& c : cases) {
        auto r = session_from_bytes(c.text);
        EXPECT_EQ(r.ok(), c.ok) << c.text;
        if (!r.ok()) {
            EXPECT_EQ(r.error().message, kUnsupportedSchemaMessage) << c.text;
        }
    }
}

TEST(LoadSession, OperatingSystemErrorsKeepTheirKind) {
    auto r = load_session("/nonexistent/dir/session.json");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::NotFound);
    // Code 2 is ENOENT. Both texts carry it, each in its own form, next to the system's message.
    EXPECT_EQ(r.error().os_code, 2);
    EXPECT_EQ(r.error().debug_text(),
              "Error { kind: NotFound, code: 2, message: \"No such file or directory\" }");
    EXPECT_EQ(r.error().display_text(), "No such file or directory (os error 2)");
}

TEST(LoadSession, SampleSessionLoads) {
    const char* src = std::getenv("QV_SOURCE_DIR");
    // This must stop the test, because building a std::string from a null pointer is undefined.
    ASSERT_NE(src, nullptr);
    auto r = load_session(std::string(src) + "/quorvelin-terminal/samples/session.json");
    ASSERT_TRUE(r.ok()) << r.error().debug_text();
    EXPECT_TRUE(r.value().is_object());
}

// A file that grew between its size check and its read, past what the kept buffer holds,
// is read up to its end: a cut read would refuse a good session as malformed.
TEST(LoadSession, FileThatGrewSinceItsSizeCheckIsReadWhole) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("qv-grow-" + std::to_string(::getpid()) + ".json")).string();
    // The size is passed apart from the bytes, so a file that grew can be imitated without a race:
    // the file is written in full and the reader is told a smaller, earlier size. The checks
    // inside are EXPECT because ASSERT returns without a value, which a lambda that yields a
    // string cannot do.
    auto read_all = [&](const std::string& bytes, std::uint64_t checked_size) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        auto r = read_to_end(fd, checked_size);
        ::close(fd);
        EXPECT_TRUE(r.ok());
        return r.ok() ? std::string(r.value()) : std::string();
    };
    const std::string first(64 * 1024, 'a');
    // This read has to come first. The 300 KiB file below then exceeds both the 64 KiB buffer and
    // each of the checked sizes, 0, 10 and 65536, so the reader has to grow its buffer to reach
    // the end.
    EXPECT_EQ(read_all(first, first.size()), first);  // the kept buffer now holds 64 KiB
    for (const std::uint64_t checked : {std::uint64_t{0}, std::uint64_t{10}, std::uint64_t{first.size()}}) {
        SCOPED_TRACE(checked);
        std::string grown(300 * 1024, 'b');
        // The different last byte shows that the real tail arrived, not just the right number of
        // bytes.
        grown.back() = 'z';
        EXPECT_EQ(read_all(grown, checked), grown);
    }
    std::filesystem::remove(path);
}

// Past its bound a file that grew while being read is refused, not read on: the bound is
// what the check allowed, and no more than that is ever held.
TEST(LoadSession, FileThatGrowsPastTheBoundWhileReadIsRefused) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("qv-bound-" + std::to_string(::getpid()) + ".json")).string();
    constexpr std::uint64_t kLimit = 4096;
    const struct {
        std::size_t size;
        std::uint64_t checked;
        bool ok;
    } cases[] = {
        {kLimit, 10, true},         // grew up to the bound: read whole
        {kLimit, kLimit, true},     // exactly the bound as checked
        {kLimit + 1, 10, false},    // one byte past it
        {kLimit + 1, kLimit, false},
        {300 * 1024, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes(c.size, 'a');
        bytes.back() = 'z';
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The third argument is the bound. With 4096 a file of 4096 bytes is returned whole and
        // one of 4097 is refused, whatever size was checked before.
        auto r = read_to_end(fd, c.checked, kLimit);
        ::close(fd);
        // Stops on a mismatch, since the next lines read the value or the error according to this
        // result.
        ASSERT_EQ(r.ok(), c.ok);
        if (r.ok()) EXPECT_EQ(r.value(), bytes);
        else EXPECT_EQ(r.error().message, kNotRegularFileMessage);
    }
    std::filesystem::remove(path);
}

// A "Vm...:" figure of /proc/self/status, in KiB.
std::uint64_t status_kib(std::string_view field) {
    // The field is given with its colon. stoull skips the blanks after it and stops at the unit,
    // so "VmSize:   1234 kB" gives 1234. A field that is not found gives 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(field)) return std::stoull(line.substr(field.size()));
    return 0;
}

// The path swapped between a session and a link to an endless device while it is loaded
// again and again: what is checked is what is read, so the device is refused every time
// and never read. Run in a child under an address-space limit, so that a loader that did
// read the device fails there instead of taking the machine's memory.
TEST(LoadSession, PathSwappedForAnEndlessDeviceIsNeverRead) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-swap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "session.json").string();
    const std::string good = (dir / "good.json").string();
    // The good session stays under its own name, so the swapper can link it to the tested path
    // again and again without rewriting any content.
    std::ofstream(good, std::ios::binary) << R"({"schema":"quorvelin.terminal-session/1","entities":[]})";
    std::filesystem::copy_file(good, path);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it neither runs the remaining tests nor flushes output
    // buffers it inherited from the parent. It avoids ASSERT for the same reason: a return from
    // here would carry on in the test runner.
    if (pid == 0) {
        // Peak resident memory before the first load, the base for the growth check at the end.
        const std::uint64_t base_kib = status_kib("VmHWM:");
        struct rlimit lim {};
        ::getrlimit(RLIMIT_AS, &lim);
        // The status figure is in KiB, so the shift by 10 makes bytes, and 1 GiB of headroom is
        // added. The soft limit may not exceed the hard one, hence the min.
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, (status_kib("VmSize:") << 10) + (rlim_t{1} << 30));
        ::setrlimit(RLIMIT_AS, &lim);
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            const std::string link_tmp = path + ".link", file_tmp = path + ".file";
            // Each new entry is made under a temporary name and renamed over the path. Rename
            // replaces its target in one step, so the loader finds either the session or the link
            // and no moment without a file, which would count as another error.
            while (!stop) {
                ::symlink("/dev/zero", link_tmp.c_str());
                ::rename(link_tmp.c_str(), path.c_str());
                ::link(good.c_str(), file_tmp.c_str());
                ::rename(file_tmp.c_str(), path.c_str());
            }
        });
        int status = 0;
        std::size_t loaded = 0, refused = 0;
        // Many rounds give the swap a chance to fall between the loader's steps. The first
        // unexpected error ends the loop.
        for (int i = 0; i < 20000 && status == 0; ++i) {
            auto r = load_session(path);
            if (r.ok()) ++loaded;
            else if (r.error().message == kNotRegularFileMessage) ++refused;
            else status = 1;  // e.g. out of memory
        }
        stop = true;
        // The thread must be joined before the results are judged; a std::thread destroyed while
        // still joinable ends the process.
        swapper.join();
        // Both outcomes must have occurred at least once, otherwise the race was not exercised and
        // a pass would prove nothing.
        if (status == 0 && (loaded == 0 || refused == 0)) status = 2;  // the swap never showed
        // Allows 16 MiB of growth in the peak, which also catches a large read that was given up
        // later and then freed.
        if (status == 0 && status_kib("VmHWM:") > base_kib + 16 * 1024) status = 3;
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The directory is removed before the checks, so a failed assertion does not leave it behind.
    std::filesystem::remove_all(dir);
    // The exit status has a meaning only if the child exited by itself; a child ended by a signal
    // fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another error than the refusal, 2: no swap seen, 3: memory grew";
}

// Memory that runs out before the read buffer is made reads as running out of memory does in
// the parse: one text, whatever step it hit. A child under an address-space limit too small
// for the buffer of a 20 MB file.
TEST(LoadSession, NoRoomForTheReadBufferIsOutOfMemory) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-nomem-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "session.json").string();
    {
        std::ofstream out(path, std::ios::binary);
        // The padding is 20 << 20, or 20971520 bytes, inside an otherwise valid session. With
        // enough memory it would load, so only the limit can make it fail.
        out << R"({"schema":"quorvelin.terminal-session/1","pad":")" << std::string(20u << 20, 'x') << "\"}";
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit lim {};
        ::getrlimit(RLIMIT_AS, &lim);
        // Leaves 4 MiB above what the child already uses, far less than the file needs.
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, (status_kib("VmSize:") << 10) + (rlim_t{4} << 20));
        ::setrlimit(RLIMIT_AS, &lim);
        // Success for the child is a refusal with the out-of-memory text and no system error code.
        // The code is checked as well because it would change the displayed error.
        auto r = load_session(path);
        ::_exit(r.ok() ? 2 : r.error().message == kOutOfMemoryMessage && !r.error().os_code ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another error than running out of memory, 2: it loaded";
}

TEST(AppErrorText, DebugFormQuotesTheMessage) {
    EXPECT_EQ(AppError::other("Unknown argument: \"x\"\n").debug_text(),
              "Error { kind: Other, message: \"Unknown argument: \\\"x\\\"\\n\" }");
    // Line and column are printed only for errors that have a position; the form above leaves them
    // out.
    EXPECT_EQ(AppError::json("bad", 2, 5).debug_text(),
              "Error { kind: Other, message: \"bad\", line: 2, column: 5 }");
}

TEST(AppErrorText, DebugFormEscapesControlsAndInvalidUtf8) {
    struct Case {
        std::string message;
        std::string quoted;
    };
    const Case cases[] = {
        {"a\x9b" "1m", "a\\x9b1m"},              // a lone byte that 8-bit terminals read as CSI
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc2\x9b" "2J", "\\u{9b}2J"},          // the same control as a UTF-8 character
        {"\x1b[31m\x7f", "\\u{1b}[31m\\u{7f}"},
        {"\xe2\x80\xae" "abc", "\\u{202e}abc"},
        {"caf\xc3\xa9 \xe2\x9c\x95", "caf\xc3\xa9 \xe2\x9c\x95"},  // text stays text
        {"\xe2\x80", "\\xe2\\x80"},            // a cut character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppError::other(c.message).debug_text(), "Error { kind: Other, message: \"" + c.quoted + "\" }")
            << c.quoted;
    }
}

TEST(AppErrorText, ReaderErrorQuotingTheFileIsEscaped) {
    // The parser's message repeats bytes of the input, so raw controls from a file could reach the
    // terminal through an error text.
    auto r = session_from_bytes("{\"schema\": \x9b\xff\x1b}");
    ASSERT_FALSE(r.ok());
    const std::string text = r.error().debug_text();
    // The bytes are read as unsigned, so that values from 0x80 up do not turn negative where char
    // is signed.
    for (unsigned char c : text) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << text;
    }
    EXPECT_NE(text.find("\\x9b"), std::string::npos) << text;
}

TEST(JsonEqual, StrictTypes) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"1", "1", true},
        {"1", "1.0", false},
        {"1.5", "1.5", true},
        {"null", "null", true},
        {"null", "false", false},
        {"\"1\"", "1", false},
        {R"({"a":[1,{"b":2}]})", R"({"a":[1,{"b":2}]})", true},
        {R"({"a":[1,{"b":2}]})", R"({"a":[1,{"b":2.0}]})", false},
        {R"({"a":1})", R"({"a":1,"b":1})", false},
        {R"({"a":1})", R"({"b":1})", false},
        {"[1,2]", "[2,1]", false},
    };
    // The library's own == treats 1 and 1.0 as equal; this comparison keeps integers and floats
    // apart at every depth. The order counts in arrays.
    for (const auto& c : cases) {
        EXPECT_EQ(json_equal(json::parse(c.a), json::parse(c.b)), c.equal) << c.a << " vs " << c.b;
    }
    // Signed and unsigned storage of one value are equal, but the value decides: -1 and
    // 18446744073709551615 share the same 64 bits and must still differ.
    EXPECT_TRUE(json_equal(json(std::int64_t{3}), json(std::uint64_t{3})));
    EXPECT_FALSE(json_equal(json(std::int64_t{-1}), json(std::uint64_t{18446744073709551615ull})));
}

TEST(JsonAccess, AbsentAndNullReadAlike) {
    const json v = json::parse(R"({"a":{"b":null,"c":"x"},"n":-2})");
    EXPECT_EQ(json_member(v, "missing"), nullptr);
    EXPECT_EQ(json_path(v, {"a", "b"}), nullptr);
    EXPECT_EQ(json_at(v, {"a", "c"}), "x");
    // Looking up a member in something that is not an object gives null instead of throwing.
    EXPECT_EQ(json_member(json::array(), "a"), nullptr);
    // A negative number has no unsigned reading, so the result is empty and not a wrapped value.
    EXPECT_EQ(json_unsigned(json_member(v, "n")), std::nullopt);
    EXPECT_EQ(json_signed(json_member(v, "n")), -2);
    EXPECT_EQ(json_number(json_member(v, "n")), -2.0);
}

// Irregular on purpose: one id occurs twice, one entity has no id, and one entity and one edge are
// not objects. The two sides share no ids and describe their frames differently, by edges and by a
// list, so leftovers of the other side would show.
const json kModelDoc = json::parse(R"({
  "schema": "quorvelin.terminal-session/1",
  "entities": [
    {"id": "topic:/scan", "kind": "topic", "n": 1},
    {"kind": "node"},
    {"id": "topic:/scan", "kind": "topic", "n": 2},
    "not an object"
  ],
  "current": {
    "graph": {"edges": [
      {"node": "/lidar", "topic": "/scan", "direction": "pub"},
      {"node": "/slam", "topic": "/scan", "direction": "sub"},
      5
    ]},
    "tf": {"edges": [{"parent": "map", "child": "odom"}]}
  },
  "baseline_entities": [{"id": "node:/old", "kind": "node"}],
  "baseline": {"graph": {"edges": [{"node": "/old", "topic": "/gone", "direction": "pub"}]}, "tf": {"frames": ["b"]}}
})");

TEST(SessionModel, IndexesEntitiesAndEdges) {
    const SessionModel m = build_entity_model(kModelDoc);
    EXPECT_EQ(m.side, CaptureSide::Current);
    // Elements without a usable id stay in the list; only the lookup by id merges duplicates.
    ASSERT_EQ(m.entities.size(), 4u);
    const json* scan = find_entity(m, "topic:/scan");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ((*scan)["n"], 2);  // the last entity with an id wins
    EXPECT_NE(find_entity(m, "unknown"), nullptr);  // no id, and the non-object element
    EXPECT_EQ(find_entity(m, "topic:/none"), nullptr);

    const auto topic_rows = entity_edges(m, "topic:/scan");
    // A row names the other end of the edge, so a topic lists nodes. The label follows the data: a
    // publisher stands left of the arrow and a subscriber right of it.
    ASSERT_EQ(topic_rows.size(), 2u);
    EXPECT_EQ(topic_rows[0].id(), "node:/lidar");
    EXPECT_EQ(topic_rows[0].label(), "/lidar  \xE2\x94\x80\xE2\x94\x80\xE2\x96\xB6  /scan");
    EXPECT_EQ(topic_rows[1].id(), "node:/slam");
    EXPECT_EQ(topic_rows[1].label(), "/scan  \xE2\x94\x80\xE2\x94\x80\xE2\x96\xB6  /slam");
    EXPECT_EQ(topic_rows[1].data["direction"], "sub");

    const auto node_rows = entity_edges(m, "node:/lidar");
    ASSERT_EQ(node_rows.size(), 1u);
    // The same edge seen from the node leads to the topic.
    EXPECT_EQ(node_rows[0].id(), "topic:/scan");
    // A non-object edge is filed under both unknown endpoints.
    EXPECT_EQ(entity_edges(m, "node:unknown").size(), 1u);
    EXPECT_EQ(entity_edges(m, "topic:unknown").size(), 1u);
    EXPECT_TRUE(entity_edges(m, "problem:x").empty());
    // The single edge from map to odom gives two rows, the parent first.
    ASSERT_EQ(m.tf_tree.size(), 2u);
    EXPECT_EQ(m.tf_tree[0].id(), "frame:map");
}

TEST(SessionModel, SwitchesSides) {
    SessionModel m = build_entity_model(kModelDoc);
    build_baseline_model(m, true);
    EXPECT_TRUE(m.baseline());
    ASSERT_EQ(m.entities.size(), 1u);
    // The index is rebuilt with the list, so an id of the current side is no longer found.
    EXPECT_EQ(find_entity(m, "topic:/scan"), nullptr);
    EXPECT_EQ(entity_edges(m, "node:/old").size(), 1u);
    EXPECT_TRUE(entity_edges(m, "topic:/scan").empty());
    // This side has no frame edges, and the frame list alone is enough for a row.
    ASSERT_EQ(m.tf_tree.size(), 1u);
    EXPECT_EQ(m.tf_tree[0].id(), "frame:b");
    EXPECT_EQ(viewed_capture(m), kModelDoc["baseline"]);

    // Switching back restores all four entities and both edges, because the model keeps the whole
    // session and not just the side in view.
    build_baseline_model(m, false);
    EXPECT_FALSE(m.baseline());
    EXPECT_EQ(m.entities.size(), 4u);
    EXPECT_EQ(entity_edges(m, "topic:/scan").size(), 2u);

    // No baseline members at all: nothing listed, nothing found.
    SessionModel bare = build_entity_model(json::parse(R"({"schema":"quorvelin.terminal-session/1"})"));
    build_baseline_model(bare, true);
    EXPECT_TRUE(bare.entities.empty());
    EXPECT_TRUE(bare.edges_by_endpoint.empty());
    EXPECT_TRUE(bare.tf_tree.empty());
}

TEST(SessionModel, CopiesAndMovesKeepTheirOwnEntities) {
    SessionModel original = build_entity_model(kModelDoc);
    SessionModel copy = original;
    // Replaces the document the copy was made from. Had the copy kept views or pointers into it,
    // the lookups below would read freed memory.
    original = build_entity_model(json::parse(R"({"entities":[{"id":"x"}]})"));
    ASSERT_EQ(copy.entities.size(), 4u);
    // The entity list is a view of the array inside the model's own session. Equal addresses prove
    // that the copy points at its own document.
    EXPECT_EQ(copy.entities.data(), copy.session["entities"].get_ref<const json::array_t&>().data());
    EXPECT_EQ(find_entity(copy, "topic:/scan")->at("n"), 2);
    SessionModel moved = std::move(copy);
    EXPECT_EQ(find_entity(moved, "topic:/scan")->at("n"), 2);
    // Copies the baseline side as well: a copy that fell back to the current entities would have
    // four and not one.
    build_baseline_model(moved, true);
    SessionModel baseline_copy;
    baseline_copy = moved;
    ASSERT_EQ(baseline_copy.entities.size(), 1u);
    EXPECT_EQ(baseline_copy.entities[0]["id"], "node:/old");
    EXPECT_EQ(original.entities.size(), 1u);
}

TEST(SessionModel, PositionOfIdIsStrict) {
    const json runs = json::parse(R"([{"id":1.0},{"id":1},{"x":0},{"id":"1"}])");
    // The integer 1 skips the earlier 1.0 and the later "1", and matches at position 1. A list
    // that is not an array has no positions at all.
    EXPECT_EQ(position_of_id(runs, json(1)), 1u);
    EXPECT_EQ(position_of_id(runs, json(1.0)), 0u);
    EXPECT_EQ(position_of_id(runs, json()), 2u);  // absent counts as null
    EXPECT_EQ(position_of_id(runs, json("1")), 3u);
    EXPECT_EQ(position_of_id(runs, json(2)), std::nullopt);
    EXPECT_EQ(position_of_id(json::object(), json(1)), std::nullopt);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(SessionModel, SharedValuesOutliveTheModel) {
    std::shared_ptr<const json> entity;
    {
        SessionModel m = build_entity_model(json::parse(R"({"entities":[{"id":"topic:/a","name":"/a"}]})"));
        // The shared pointer keeps the document alive, so the entity is still readable after the
        // model was assigned anew and then destroyed.
        entity = m.share(m.entities[0]);
        m = build_entity_model(json::parse(R"({"entities":[]})"));  // the first document is replaced
    }
    ASSERT_TRUE(entity);
    EXPECT_EQ((*entity)["name"], "/a");
}

// A deferred value is made once, on the first read through any copy of the row, and an
// edit copies it as it would a shared value.
TEST(RowData, DeferredValueIsMadeOnceOnFirstRead) {
    // Counts its calls through a pointer, because make is const and the test needs the count
    // outside the object.
    struct Counted final : DeferredValue {
        int* made;
        explicit Counted(int* m) : made(m) {}
        json make() const override {
            ++*made;
            return json{{"k", 1}};
        }
    };
    int made = 0;
    RowData a = RowData::deferred(std::make_shared<const Counted>(&made));
    RowData b = a;
    EXPECT_EQ(made, 0);
    // The first read goes through the copy, yet the original sees the result: both share one
    // deferred value, so the count stays at 1.
    EXPECT_EQ(b["k"], 1);
    EXPECT_EQ(a["k"], 1);
    EXPECT_EQ(made, 1);
    // Writing gives b a value of its own and leaves a unchanged.
    b["k"] = 2;
    EXPECT_EQ(a["k"], 1);
    EXPECT_EQ(b["k"], 2);
    RowData moved = std::move(a);
    // A moved-from row reads as null and does not make the value again.
    EXPECT_TRUE(a->is_null());
    EXPECT_EQ(moved["k"], 1);
    EXPECT_EQ(made, 1);
}

// Deferred texts are made once through any copy of the row; setting one text keeps the other.
TEST(NavRow, DeferredTextsAreMadeOnceAndKeptBySetters) {
    struct Texts final : DeferredRowTexts {
        int* made;
        std::string own = "label:own";
        explicit Texts(int* m) : made(m) {}
        // A new text is written into the storage passed in, and the returned reference points
        // there.
        const std::string& make_row_id(std::string& storage) const override {
            ++*made;
            return storage = "problem:a";
        }
        const std::string& make_row_label(std::string&) const override {
            ++*made;
            return own;  // a text that outlives the row texts may be referred to
        }
    };
    int made = 0;
    NavRow a(std::make_shared<const Texts>(&made), json{{"k", 1}});
    NavRow b = a;
    EXPECT_EQ(made, 0);
    EXPECT_EQ(b.id(), "problem:a");
    EXPECT_EQ(a.id(), "problem:a");
    EXPECT_EQ(a.label(), "label:own");
    // Two calls in total, one for the id and one for the label, although the id was read through
    // both copies.
    EXPECT_EQ(made, 2);
    // Only the label of b is replaced. Its id stays as made, a keeps the old label, and nothing is
    // made a second time.
    b.set_label("[unavailable] a");
    EXPECT_EQ(b.id(), "problem:a");
    EXPECT_EQ(b.label(), "[unavailable] a");
    EXPECT_EQ(a.label(), "label:own");
    EXPECT_EQ(b.data["k"], 1);
    EXPECT_EQ(made, 2);
}

TEST(RowData, EditsCopyASharedValue) {
    RowData a(json{{"k", 1}});
    RowData b = a;
    b["k"] = 2;
    EXPECT_EQ(a["k"], 1);
    EXPECT_EQ(b["k"], 2);
    RowData moved = std::move(b);
    // A moved-from value that was never deferred also reads as null.
    EXPECT_TRUE(b->is_null());
    EXPECT_EQ(moved["k"], 2);
}

}  // namespace
}  // namespace qv
