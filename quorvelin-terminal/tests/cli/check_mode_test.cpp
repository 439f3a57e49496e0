// Runs the built program on files and checks its exit status and output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Black-box tests that start the terminal program as a child process and compare its exit status,
// standard output and standard error with exact texts. A test writes its input files into a
// temporary directory of its own, passes their paths to run(), and checks the RunResult that comes
// back. run() sends the child's streams to files in that same directory and reads them once the
// child has ended. The tests share no files, so they can run in any order. The expected errors are
// the program's whole output, so a change of wording there has to be made here too.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A path compiled in wins over the environment. Otherwise the build directory comes from
// QV_BINARY_DIR, or is the current directory when that is unset. The result is used as a path as
// it stands, with no search of PATH.
std::string program_path() {
#ifdef QV_TERMINAL_BINARY
    return QV_TERMINAL_BINARY;
#else
    const char* dir = std::getenv("QV_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/quorvelin-terminal/quorvelin-terminal";
#endif
}

// A file that is empty or cannot be opened gives an empty string, so a silent stream compares
// equal to "".
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct RunResult {
    // Stays -1 when the program could not be started or was ended by a signal. An exit status is 0
    // to 255, so -1 cannot be mistaken for one.
    int status = -1;
    std::string out;
    std::string err;
};

class CheckMode : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/qv-cli-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the links some
    // tests make are no hazard to their targets.
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the program is run on it.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    // Blocks until the child ends, with no time limit: a program that hangs hangs the test. Output
    // goes to files and not pipes, so a child that writes much cannot stall on a full pipe. Each
    // call truncates the files of the call before.
    RunResult run(const std::vector<std::string>& args) {
        const fs::path out = dir_ / ".stdout";
        const fs::path err = dir_ / ".stderr";
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string prog = program_path();
        // The pointers borrow from prog and args, which outlive the spawn. The list must end with
        // a null pointer.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(prog.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        RunResult r;
        const int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
        // RunResult. posix_spawn gives its error as the return value, and without a child there is
        // nothing to wait for.
        EXPECT_EQ(rc, 0) << "cannot start " << prog;
        if (rc != 0) return r;
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        r.out = read_all(out);
        r.err = read_all(err);
        return r;
    }

    static std::string other_error(const std::string& message) {
        return "Error: Error { kind: Other, message: \"" + message + "\" }\n";
    }

    fs::path dir_;
};

const std::string kValid = R"({"schema":"quorvelin.terminal-session/1","entities":[]})";
// Also the answer to a regular file that is too large, as SizeBoundIsInclusive checks.
const std::string kNotRegular = "Session must be a regular file smaller than 32 MiB";

TEST_F(CheckMode, FilesAtThePath) {
    const fs::path valid = write("valid.json", kValid);
    fs::create_directory(dir_ / "dir");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so the
    // program has to refuse the pipe without such a wait.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_symlink(valid, dir_ / "link.json");
    fs::create_symlink(dir_ / "dir", dir_ / "dirlink");

    const struct {
        const char* name;
        fs::path path;
        int status;
        std::string err;
    } cases[] = {
        {"valid", valid, 0, ""},
        {"symlink to a valid file", dir_ / "link.json", 0, ""},
        {"directory", dir_ / "dir", 1, other_error(kNotRegular)},
        {"symlink to a directory", dir_ / "dirlink", 1, other_error(kNotRegular)},
        {"named pipe", dir_ / "fifo", 1, other_error(kNotRegular)},
        {"device", "/dev/null", 1, other_error(kNotRegular)},
        {"array root", write("array.json", "[]"), 1, other_error("Unsupported session schema")},
        {"wrong schema", write("v2.json", R"({"schema":"quorvelin.terminal-session/2"})"), 1,
         other_error("Unsupported session schema")},
        {"schema with trailing space", write("space.json", R"({"schema":"quorvelin.terminal-session/1 "})"), 1,
         other_error("Unsupported session schema")},
        {"schema not a string", write("num.json", R"({"schema":1})"), 1, other_error("Unsupported session schema")},
        {"missing file", dir_ / "missing.json", 1,
         "Error: Error { kind: NotFound, code: 2, message: \"No such file or directory\" }\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = run({"--check-session", c.path.string()});
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

TEST_F(CheckMode, ReaderErrorsNameLineAndColumn) {
    const RunResult empty = run({"--check-session", write("empty.json", "").string()});
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.starts_with("Error: Error { kind: Other, message: \"")) << empty.err;
    EXPECT_NE(empty.err.find("line: 1, column: "), std::string::npos) << empty.err;
    // Text that does not parse is reported as a reader error, before any question of its schema.
    EXPECT_EQ(empty.err.find("Unsupported session schema"), std::string::npos);

    const RunResult broken = run({"--check-session", write("broken.json", "{\n\"schema\": x}").string()});
    EXPECT_EQ(broken.status, 1);
    // The x is the 11th character of the second line, after the 8 of the quoted key, the colon and
    // the space.
    EXPECT_NE(broken.err.find("line: 2, column: 11 }"), std::string::npos) << broken.err;

    // Nesting far deeper than any session is refused at load.
    const std::string deep = "{\"schema\":\"quorvelin.terminal-session/1\",\"x\":" + std::string(100000, '[') +
                             std::string(100000, ']') + "}";
    const RunResult too_deep = run({"--check-session", write("deep.json", deep).string()});
    EXPECT_EQ(too_deep.status, 1);
    // The text before the first bracket is 45 characters long, so column 557 is the 512th bracket.
    // The root object is already one level, which makes that bracket level 513, the first past the
    // limit.
    EXPECT_NE(too_deep.err.find("nesting depth exceeds 512\", line: 1, column: 557 }"), std::string::npos)
        << too_deep.err;
}

TEST_F(CheckMode, SizeBoundIsInclusive) {
    // A valid session padded with white space to exactly 32 MiB, then one byte more.
    std::string bytes = kValid;
    // 32 * 1024 * 1024 bytes. JSON allows white space after the root value, so only the size
    // changes.
    bytes.resize(33554432, ' ');
    const fs::path exact = write("exact.json", bytes);
    RunResult r = run({"--check-session", exact.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    bytes.push_back(' ');
    const fs::path over = write("over.json", bytes);
    r = run({"--check-session", over.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, other_error(kNotRegular));
}

TEST_F(CheckMode, SampleSessionIsValid) {
    const char* src = std::getenv("QV_SOURCE_DIR");
    // Stops here when the variable is unset, as a string cannot be built from a null pointer
    // below.
    ASSERT_NE(src, nullptr);
    const RunResult r = run({"--check-session", std::string(src) + "/quorvelin-terminal/samples/session.json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(CheckMode, HelpPrintsTheUsage) {
    const std::string usage =
        "quorvelin-terminal --session PATH [--requests PATH]\n"
        "quorvelin-terminal --check-session PATH\n"
        "Use quorvelin-tui workspace to create a validated session. 0\xE2\x80\x93" "9 views, / search, ? help.\n";
    // Counts bytes: the dash between 0 and 9 takes three. Its literal is split because the 9 would
    // otherwise be read as part of the hex escape.
    ASSERT_EQ(usage.size(), 182u);
    for (const char* flag : {"-h", "--help"}) {
        const RunResult r = run({flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, usage);
        EXPECT_EQ(r.err, "");
    }
    // Help ends parsing: what follows it is not examined.
    const RunResult r = run({"--check-session", "/nonexistent", "-h", "--bogus"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, usage);
}

TEST_F(CheckMode, ArgumentOrder) {
    const std::string valid = write("valid.json", kValid).string();
    // Arguments are read left to right and the first unknown one ends the run. A repeated option
    // replaces its earlier value, and one at the end without a value clears it. The nonexistent
    // paths show order: with --requests beside them the error is about the combination, so no file
    // was opened first. The last case takes "--session" as the path to check, and relies on no
    // file of that name in the working directory.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"no arguments", {}, 1, other_error("--session PATH is required")},
        {"unknown before help", {"--bogus", "-h"}, 1, other_error("Unknown argument: --bogus")},
        {"unknown argument kept unchanged", {"--check-session", valid, "-x y"}, 1, other_error("Unknown argument: -x y")},
        {"check with requests, files untouched", {"--check-session", "/nonexistent/a", "--requests", "/nonexistent/b"}, 1,
         other_error("--check-session cannot be combined with UI options")},
        {"requests first", {"--requests", "x", "--check-session", valid}, 1,
         other_error("--check-session cannot be combined with UI options")},
        {"check with session", {"--session", valid, "--check-session", valid}, 1,
         other_error("--check-session cannot be combined with UI options")},
        {"trailing session unsets it", {"--session", valid, "--session"}, 1, other_error("--session PATH is required")},
        {"trailing check unsets it", {"--check-session", valid, "--check-session"}, 1,
         other_error("--session PATH is required")},
        {"repeated check replaces", {"--check-session", "/nonexistent", "--check-session", valid}, 0, ""},
        {"value that looks like an option", {"--check-session", "--session"}, 1,
         "Error: Error { kind: NotFound, code: 2, message: \"No such file or directory\" }\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

// Without a terminal (standard input and output are files here), an interactive run on a
// session that cannot be loaded says what is wrong with the session, not with the terminal;
// a good session gets the terminal's error.
TEST_F(CheckMode, InteractiveRunWithoutATerminalNamesTheSessionErrorFirst) {
    fs::create_directory(dir_ / "dir");
    // Code 25 is ENOTTY on Linux. Only the valid session gets as far as the terminal, and it too
    // ends with status 1.
    const struct {
        const char* name;
        fs::path path;
        std::string err;
    } cases[] = {
        {"wrong schema", write("v2.json", R"({"schema":"quorvelin.terminal-session/2"})"), other_error("Unsupported session schema")},
        {"directory", dir_ / "dir", other_error(kNotRegular)},
        {"missing file", dir_ / "missing.json",
         "Error: Error { kind: NotFound, code: 2, message: \"No such file or directory\" }\n"},
        {"valid session", write("valid.json", kValid),
         "Error: Error { kind: Os, code: 25, message: \"Inappropriate ioctl for device\" }\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = run({"--session", c.path.string()});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

}  // namespace
