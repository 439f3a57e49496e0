/*
 * Sends requests through send_request, and in some tests straight through RequestChannel, then
 * compares the bytes in the channel file and the notice left in the app. ChannelApp pairs an app
 * with a channel path, and the file there does not exist until a line is written. A request that
 * lacks its capability or a fitting selection is refused before anything reaches the file.
 * RequestChannel::append returns an empty optional on success and an error otherwise; send_request
 * turns that error into false and a notice starting with "Request failed: ".
 */
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/actions.hpp"
#include "app/request_channel.hpp"
#include "app_fixture.hpp"

namespace qv {
namespace {

using namespace qv::testing;

TEST(RequestChannelTest, RefreshOnATopicIsOneCompactSortedLine) {
    // The rows have to be built before select_row_with_id, which needs a row to find. The keys
    // come out in alphabetical order without spaces, so the whole line can be compared as text.
    ChannelApp c(sample(), ViewId::Topics);
    rebuild_rows(c.app);
    ASSERT_TRUE(select_row_with_id(c.app, "topic:/scan"));
    EXPECT_TRUE(send_request(c.app, RequestKind::Refresh));
    EXPECT_EQ(c.lines(), "{\"action\":\"refresh\",\"entity_id\":\"topic:/scan\",\"side\":\"current\"}\n");
    EXPECT_EQ(c.app.notice, "Requested refresh; awaiting backend status");
    // A second request is appended, not written over the first.
    EXPECT_TRUE(send_request(c.app, RequestKind::Inspect));
    const std::string both = c.lines();
    EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 2);
}

TEST(RequestChannelTest, RefusalsWriteNothingAndSayWhy) {
    struct Case {
        const char* patch;
        ViewId view;
        const char* selected_id;
        RequestKind action;
        const char* notice;
    };
    // A capability given as the string "true" is refused like false, and null capabilities refuse
    // play too. Inspect needs both the Topics view and a topic id: the last two cases each break
    // one half of that and get the same notice.
    const Case cases[] = {
        {R"({"capabilities":{"refresh":false}})", ViewId::Topics, "topic:/scan", RequestKind::Refresh, "refresh unavailable for this session"},
        {R"({"capabilities":{"refresh":"true"}})", ViewId::Topics, "topic:/scan", RequestKind::Refresh, "refresh unavailable for this session"},
        {R"({"capabilities":null})", ViewId::Playback, "", RequestKind::Play, "play unavailable for this session"},
        {"{}", ViewId::Health, "", RequestKind::Export, "Select an entity before exporting"},
        {"{}", ViewId::Nodes, "topic:/scan", RequestKind::Inspect, "Select a topic before inspecting"},
        {"{}", ViewId::Topics, "node:/slam", RequestKind::Inspect, "Select a topic before inspecting"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(request_kind(k.action).name);
        ChannelApp c(patched(k.patch), k.view);
        // The id is set directly, without building rows, so a case can pair a view with an id that
        // its rows would not offer, such as a topic id in Nodes.
        c.app.selected_id = k.selected_id;
        EXPECT_FALSE(send_request(c.app, k.action));
        EXPECT_EQ(c.app.notice, k.notice);
        // A refusal must not even create the file; an empty channel left behind would fail here.
        EXPECT_FALSE(std::filesystem::exists(c.channel));
    }
}

TEST(RequestChannelTest, WithoutAChannelTheRequestFails) {
    // make_app sets no requests_path, unlike ChannelApp. The selection is valid, so the missing
    // channel is what makes the request fail.
    TerminalApp app = make_app(sample(), ViewId::Topics);
    app.selected_id = "topic:/scan";
    EXPECT_FALSE(send_request(app, RequestKind::Refresh));
    EXPECT_EQ(app.notice, "Request failed: No request channel configured");
}

TEST(RequestChannelTest, SilentActionsCarryNoSelectionAndKeepTheNotice) {
    ChannelApp c(sample(), ViewId::Topics);
    c.app.selected_id = "topic:/scan";
    c.app.notice = "earlier";
    // A topic is selected, yet the line has no entity_id and no side: its members are the action
    // and the three parameters. The earlier notice survives because a view saved in the background
    // should not overwrite what the user is reading.
    EXPECT_TRUE(send_request(c.app, RequestKind::SaveView, json{{"tab", 2}, {"selected_id", "topic:/scan"}, {"filter", "sc"}}));
    EXPECT_EQ(c.lines(), "{\"action\":\"save_view\",\"filter\":\"sc\",\"selected_id\":\"topic:/scan\",\"tab\":2}\n");
    EXPECT_EQ(c.app.notice, "earlier");
}

TEST(RequestChannelTest, SideFollowsTheRemovedChangeAndTheViewedCapture) {
    ChannelApp c(sample(), ViewId::Changes);
    rebuild_rows(c.app);
    // Nothing is selected by hand here, so the export is for the first row, /map. Its side is
    // baseline although the app's model was not switched to the baseline.
    ASSERT_EQ(c.app.rows.at(0).id(), "topic:/map");
    EXPECT_TRUE(send_request(c.app, RequestKind::Export));
    EXPECT_NE(c.lines().find("\"side\":\"baseline\""), std::string::npos);

    ChannelApp b(sample(), ViewId::Topics);
    // Here the model itself is switched to the baseline capture, and an ordinary topic selection
    // takes its side from that.
    build_baseline_model(b.app.model, true);
    b.app.selected_id = "topic:/scan";
    EXPECT_TRUE(send_request(b.app, RequestKind::Export));
    EXPECT_EQ(b.lines(), "{\"action\":\"export\",\"entity_id\":\"topic:/scan\",\"side\":\"baseline\"}\n");
}

TEST(RequestChannelTest, ParametersReplaceMembersOfTheSameName) {
    ChannelApp c(sample(), ViewId::Playback);
    c.app.selected_id = "topic:/scan";
    // The request would carry a side of its own, but the parameter "other" replaces it, so the
    // line holds one side member. offset_s is new and is added in sorted position.
    EXPECT_TRUE(send_request(c.app, RequestKind::Seek, json{{"offset_s", 7.5}, {"side", "other"}}));
    EXPECT_EQ(c.lines(), "{\"action\":\"seek\",\"entity_id\":\"topic:/scan\",\"offset_s\":7.5,\"side\":\"other\"}\n");
}

TEST(RequestChannelTest, UnavailableRowRefusesLiveObservations) {
    ChannelApp c(sample(), ViewId::Topics);
    // The row is made by hand with the observation_unavailable flag in its data. selected and
    // selected_id both point at it, so the refusal comes from the flag and not from a missing
    // selection. Refresh stays allowed, as it is the way to get the topic back.
    c.app.rows = {NavRow{"topic:/gone", "[unavailable] /gone", json{{"observation_unavailable", true}}}};
    c.app.selected = 0;
    c.app.selected_id = "topic:/gone";
    EXPECT_FALSE(send_request(c.app, RequestKind::Inspect));
    EXPECT_EQ(c.app.notice, "Selection is absent from latest graph; refresh before requesting a live observation");
    EXPECT_TRUE(send_request(c.app, RequestKind::Refresh));
}

TEST(RequestChannelTest, CapAllowsExactlyOneMebibyte) {
    TempDir dir;
    const std::string path = dir.file("channel");
    // Despite its name the string holds 75 bytes; the byte added at the append makes it 76. The
    // file starts 76 bytes under the cap, so with "xx" the total is one byte over and is refused,
    // while with the newline it lands exactly on the cap and is accepted. After that even a single
    // byte is too much.
    const std::string line76(75, 'x');
    write_text(path, std::string(kRequestChannelCap - 76, 'a'));
    RequestChannel channel(path);
    auto refused = channel.append(line76 + "xx");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->display_text(), kRequestChannelFullMessage);
    // The refused append must leave the size as it was, without filling the remaining room with
    // part of the line.
    EXPECT_EQ(std::filesystem::file_size(path), kRequestChannelCap - 76);
    EXPECT_FALSE(channel.append(line76 + "\n").has_value());
    EXPECT_EQ(std::filesystem::file_size(path), kRequestChannelCap);
    EXPECT_TRUE(channel.append("\n").has_value());
}

TEST(RequestChannelTest, FullChannelNoticeThroughSendRequest) {
    ChannelApp c(sample(), ViewId::Topics);
    c.app.selected_id = "topic:/scan";
    // Ten bytes of room are fewer than a refresh line needs, so the request meets the cap.
    write_text(c.channel, std::string(kRequestChannelCap - 10, 'a'));
    EXPECT_FALSE(send_request(c.app, RequestKind::Refresh));
    EXPECT_EQ(c.app.notice, "Request failed: Request channel reached 1 MiB; reopen this session to reset it");
}

// A write cut short (here by the file-size limit) must not leave a fragment behind.
TEST(RequestChannelTest, ShortWriteIsCutBackToTheSizeBefore) {
    TempDir dir;
    const std::string path = dir.file("channel");
    write_text(path, "{\"action\":\"play\"}\n");
    // The size limit is set in a child process, because it would otherwise hold for the rest of
    // the test program.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
        // append can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // The file already holds 18 bytes, so at a limit of 30 only 12 bytes of the new line fit
        // before writing fails. The old line must remain alone, which the parent checks after the
        // child has gone.
        struct rlimit lim {30, 30};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        // The child exits with 0 when append reported a failure, and with 1 when it claimed
        // success. _exit skips the exit handlers and buffers inherited from the parent.
        auto failure = RequestChannel(path).append("{\"action\":\"refresh\",\"entity_id\":\"topic:/scan\"}\n");
        ::_exit(failure ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write was reported as success";
    EXPECT_EQ(read_text(path), "{\"action\":\"play\"}\n");
}

// Only a regular file of the user's own takes request lines: a pipe nobody reads would block
// the open for good, a pipe with a reader or a device would take lines that no file keeps, and
// a link (dangling or not) or another user's file would let someone else choose where they go.
TEST(RequestChannelTest, AnythingButTheUsersOwnRegularFileIsRefusedAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("fifo"), read_fifo = dir.file("read-fifo"), folder = dir.file("dir");
    const std::string victim = dir.file("victim.txt"), foreign = dir.file("foreign");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(read_fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    write_text(victim, "keep\n");
    write_text(foreign, "");
    // Only root can give a file away; elsewhere the case is left out.
    const bool chowned = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;
    // With a reader present, opening this pipe for writing would succeed, so the refusal has to
    // come from the kind of file. O_NONBLOCK lets this open return without a writer and keeps the
    // later read from hanging.
    const int reader = ::open(read_fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::filesystem::create_symlink(fifo, dir.file("fifo-link"));
    std::filesystem::create_symlink(victim, dir.file("victim-link"));
    // The target "planted" does not exist. An open that followed the link and created files would
    // make it, which is checked at the end.
    std::filesystem::create_symlink(dir.file("planted"), dir.file("dangling-link"));
    std::vector<std::string> paths = {fifo, read_fifo, folder, "/dev/null", dir.file("fifo-link"),
                                      dir.file("victim-link"), dir.file("dangling-link")};
    if (chowned) paths.push_back(foreign);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ChannelApp c(sample(), ViewId::Topics);
        c.app.selected_id = "topic:/scan";
        c.app.requests_path = path;
        EXPECT_FALSE(send_request(c.app, RequestKind::Refresh));
        EXPECT_EQ(c.app.notice, "Request failed: Request channel must be a regular file owned by you");
    }
    char byte = 0;
    // Zero means no writer has the pipe open, and -1 means there is nothing to read; a result of 1
    // would be a byte of a request line.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "a line reached the pipe";
    ::close(reader);
    EXPECT_EQ(read_text(victim), "keep\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("planted"))) << "the dangling link's target was created";
    if (chowned) {
        EXPECT_EQ(read_text(foreign), "");
    }
}

// The check is made on every open: a channel replaced by a link while the program runs
// takes no more lines.
TEST(RequestChannelTest, ChannelSwappedForALinkTakesNoMoreLines) {
    ChannelApp c(sample(), ViewId::Topics);
    c.app.selected_id = "topic:/scan";
    // The first request must succeed, so that the channel has been used as a regular file before
    // the link takes its place.
    ASSERT_TRUE(send_request(c.app, RequestKind::Refresh));
    const std::string victim = c.dir.file("victim.txt");
    write_text(victim, "keep\n");
    std::filesystem::remove(c.channel);
    std::filesystem::create_symlink(victim, c.channel);
    EXPECT_FALSE(send_request(c.app, RequestKind::Refresh));
    EXPECT_EQ(c.app.notice, "Request failed: Request channel must be a regular file owned by you");
    EXPECT_EQ(read_text(victim), "keep\n");
}

TEST(RequestChannelTest, OpenErrorIsReported) {
    ChannelApp c(sample(), ViewId::Topics);
    c.app.selected_id = "topic:/scan";
    // The directory is missing, so the file cannot be created in it and the open fails with error
    // 2, ENOENT. The wording between the prefix and the number is left unchecked.
    c.app.requests_path = c.dir.file("missing-dir/requests");
    EXPECT_FALSE(send_request(c.app, RequestKind::Refresh));
    EXPECT_EQ(c.app.notice.rfind("Request failed: ", 0), 0u);
    EXPECT_NE(c.app.notice.find("(os error 2)"), std::string::npos);
}

}  // namespace
}  // namespace qv
