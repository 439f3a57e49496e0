/*
 * Presses keys on an app built from the sample session and checks what each overlay or input line
 * makes of them: command palette, assistant, experiment form, filter line and launch-log viewer.
 * Keys go in through `handle_key`, whose false result ends the run. Their effect is read from the
 * app's own state, and for tests built on `ChannelApp` also from the JSON lines sent to the
 * backend. Tests often set an overlay or an input directly to start just below a limit, so only
 * the last few keys matter. Where the order of requests is checked, it is the order of the key
 * presses.
 */
#include <gtest/gtest.h>

#include "app/actions.hpp"
#include "model/sanitize.hpp"
#include "app/key_map.hpp"
#include "app/key_handlers.hpp"
#include "app/session_sync.hpp"
#include "app_fixture.hpp"
#include "term/width.hpp"
#include "views/palette.hpp"

namespace qv {
namespace {

using namespace qv::testing;
using term::KeyCode;

// The argument is a JSON merge patch over the sample's assistant object: objects merge, arrays are
// replaced whole, and a null removes its member. So `{"connection":null}` leaves no chosen
// connection, while `{"connections":[]}` leaves an empty list.
json with_assistant(const char* assistant = "{}") {
    json s = sample();
    s["capabilities"]["assistant"] = true;
    s["assistant"].merge_patch(json::parse(assistant));
    return s;
}

// Sends the text one decoded character at a time, as a keyboard would, so é is one key and not
// two. The loop moves on only by the length that `decode_char` writes to `len`. The keys go to
// whatever has the input at that moment, so the overlay must be open first.
void type(TerminalApp& app, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t len = 0;
        const char32_t c = term::decode_char(text, pos, len);
        handle_key(app, key_char(c));
        pos += len;
    }
}

// Parses all the requests sent so far, oldest first. Reading does not use them up: a second call
// returns the earlier lines again with the new ones after them, so later checks index past those
// already seen. Each request must end in a newline, because the next one is looked for just behind
// it.
std::vector<json> request_lines(const ChannelApp& c) {
    std::vector<json> out;
    const std::string text = c.lines();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        out.push_back(json::parse(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    return out;
}

// ---- command palette ----

TEST(PaletteKeysTest, QueryHoldsAt128CharactersAndBackspaceWorksAgain) {
    TerminalApp app = make_app(sample());
    handle_key(app, key_char(':'));
    ASSERT_TRUE(app.screen.palette());
    // The limit counts characters, not bytes: 128 of the 130 keys are kept, which is 256 bytes of
    // é, and the last two are dropped.
    for (int i = 0; i < 130; ++i) handle_key(app, key_char(U'é'));
    EXPECT_EQ(utf8_char_count(app.screen.palette()->query), 128u);
    handle_key(app, key_code(KeyCode::Backspace));
    EXPECT_EQ(utf8_char_count(app.screen.palette()->query), 127u);
    EXPECT_TRUE(app.screen.palette()->query.ends_with("é")) << "a whole character was removed";
    handle_key(app, key_char('q'));
    EXPECT_EQ(utf8_char_count(app.screen.palette()->query), 128u) << "q is typed, not a quit";
    handle_key(app, key_char(0x9B));
    handle_key(app, key_char('x', term::ModCtrl));
    EXPECT_EQ(utf8_char_count(app.screen.palette()->query), 128u);
}

TEST(PaletteKeysTest, SelectionMovesWithinTheEntriesAndResetsOnTyping) {
    TerminalApp app = make_app(sample());
    handle_key(app, key_char(':'));
    handle_key(app, key_code(KeyCode::Up));
    EXPECT_EQ(app.screen.palette()->selected, 0u);
    // Twenty presses stop at index 11, the last of the twelve entries shown for an empty query;
    // the selection does not wrap round.
    for (int i = 0; i < 20; ++i) handle_key(app, key_code(KeyCode::Down));
    EXPECT_EQ(app.screen.palette()->selected, 11u);
    // Typing must put the selection back to 0, since index 11 would point past the single entry
    // that "nodes" leaves.
    type(app, "nodes");
    EXPECT_EQ(app.screen.palette()->selected, 0u);
    handle_key(app, key_code(KeyCode::Down));
    EXPECT_EQ(app.screen.palette()->selected, 0u) << "clamped to the one entry";
    handle_key(app, key_code(KeyCode::Esc));
    EXPECT_FALSE(app.screen.palette());
    EXPECT_EQ(app.view, ViewId::Health);
}

TEST(PaletteKeysTest, EnterRunsTheSelectedEntry) {
    ChannelApp c(sample());
    TerminalApp& app = c.app;
    rebuild_rows(app);
    // Records the opening state as already told to the backend. The one `save_view` expected below
    // is then due to the change of view, not to the first key.
    app.last_view_state = view_state_snapshot(app);
    handle_key(app, key_char(':'));
    type(app, "topics");
    EXPECT_TRUE(handle_key(app, key_code(KeyCode::Enter)));
    EXPECT_FALSE(app.screen.palette());
    EXPECT_EQ(app.view, ViewId::Topics);
    // Running an entry goes through the same navigation as a view key, so the view left behind is
    // pushed on the history and can be gone back to.
    ASSERT_EQ(app.history.size(), 1u);
    EXPECT_EQ(app.history[0].view, ViewId::Health);
    const auto lines = request_lines(c);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["action"], "save_view");
    EXPECT_EQ(lines[0]["tab"], 2);

    // An id entry follows the id into its view.
    handle_key(app, key_char(':'));
    type(app, "/slam");
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_EQ(app.view, ViewId::Nodes);
    EXPECT_EQ(app.selected_id, "node:/slam");
    EXPECT_EQ(app.history.size(), 2u);

    // An action entry presses its key.
    handle_key(app, key_char(':'));
    type(app, "show all");
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_TRUE(app.screen.help_open());
}

TEST(PaletteKeysTest, EnterOnQuitEndsTheRun) {
    TerminalApp app = make_app(sample());
    handle_key(app, key_char(':'));
    type(app, "quit");
    EXPECT_FALSE(handle_key(app, key_code(KeyCode::Enter)));
}

// Enter with nothing to run must still close the palette, and must neither move the view nor push
// a history entry. It returns true, so the run goes on.
TEST(PaletteKeysTest, EnterWithoutMatchesOnlyCloses) {
    TerminalApp app = make_app(sample());
    handle_key(app, key_char(':'));
    type(app, "zzzz");
    EXPECT_TRUE(handle_key(app, key_code(KeyCode::Enter)));
    EXPECT_FALSE(app.screen.palette());
    EXPECT_EQ(app.view, ViewId::Health);
    EXPECT_TRUE(app.history.empty());
}

// ---- assistant ----

TEST(AssistantKeysTest, PromptByteLimitAndSend) {
    ChannelApp c(with_assistant());
    TerminalApp& app = c.app;
    handle_key(app, key_char('A'));
    ASSERT_TRUE(app.screen.assistant_open());
    handle_key(app, key_char('i'));
    ASSERT_TRUE(app.screen.assistant()->prompt_editing);
    // One byte below the limit. The two-byte é would make 8,193 and is refused whole, never cut in
    // half; b then still fits and makes exactly 8,192, and c is refused.
    app.prompt = std::string(8191, 'a');
    handle_key(app, key_char(U'é'));
    EXPECT_EQ(app.prompt.size(), 8191u) << "a two-byte character would pass 8,192 bytes";
    handle_key(app, key_char('b'));
    EXPECT_EQ(app.prompt.size(), 8192u);
    handle_key(app, key_char('c'));
    EXPECT_EQ(app.prompt.size(), 8192u);

    // Spaces alone count as blank: Enter sends nothing and leaves the editor open.
    app.prompt = "   ";
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_TRUE(app.screen.assistant()->prompt_editing) << "a blank prompt is not sent";
    EXPECT_EQ(c.lines(), "");

    // Only the test for blankness ignores the outer spaces. The prompt is sent with them, and the
    // scroll is set to 16 so that its return to 0 on sending can be seen.
    app.prompt = " why? ";
    app.screen.assistant()->assistant_scroll = 16;
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_FALSE(app.screen.assistant()->prompt_editing);
    EXPECT_EQ(app.screen.assistant()->assistant_scroll, 0);
    EXPECT_EQ(app.prompt, " why? ");
    const auto lines = request_lines(c);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["action"], "ai_send");
    EXPECT_EQ(lines[0]["prompt"], " why? ");
    EXPECT_EQ(app.notice, "Requested ai_send; awaiting backend status");

    // The prompt survives sending, so i goes on editing the same text and Backspace takes off its
    // trailing space. Esc here ends the editing only; the assistant stays open.
    handle_key(app, key_char('i'));
    handle_key(app, key_code(KeyCode::Backspace));
    EXPECT_EQ(app.prompt, " why?");
    handle_key(app, key_code(KeyCode::Esc));
    EXPECT_FALSE(app.screen.assistant()->prompt_editing);
    EXPECT_TRUE(app.screen.assistant_open());
}

TEST(AssistantKeysTest, ApprovalNeedsAPendingId) {
    ChannelApp none(with_assistant());
    handle_key(none.app, key_char('A'));
    handle_key(none.app, key_char('y'));
    EXPECT_EQ(none.app.notice, "No pending approval; no authority granted");
    EXPECT_EQ(none.lines(), "");

    // The id is taken from the session's pending approval, not from anything typed. The y key does
    // not clear it, so n pressed straight after sends a denial for the same id; only the backend
    // settles which one counts.
    ChannelApp c(with_assistant(R"({"pending_approval":{"id":"ap-9"}})"));
    handle_key(c.app, key_char('A'));
    handle_key(c.app, key_char('y'));
    handle_key(c.app, key_char('n'));
    const auto lines = request_lines(c);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["action"], "ai_approve");
    EXPECT_EQ(lines[0]["approval_id"], "ap-9");
    EXPECT_EQ(lines[1]["action"], "ai_deny");
    EXPECT_EQ(lines[1]["approval_id"], "ap-9");
}

TEST(AssistantKeysTest, ConnectionKeyCycles) {
    // Opening puts the index on the connection in use, b at 1. The first p moves to index 2, whose
    // entry has no id, so a null `connection_id` is sent; the second wraps round to 0 and sends a.
    ChannelApp c(with_assistant(R"({"connections":[{"id":"a"},{"id":"b"},{"name":"no id"}],"connection":{"id":"b"}})"));
    TerminalApp& app = c.app;
    handle_key(app, key_char('A'));
    EXPECT_EQ(app.screen.assistant()->assistant_connection, 1u);
    handle_key(app, key_char('p'));
    handle_key(app, key_char('p'));
    EXPECT_EQ(app.screen.assistant()->assistant_connection, 0u);
    const auto lines = request_lines(c);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["action"], "ai_connection");
    EXPECT_TRUE(lines[0]["connection_id"].is_null());
    EXPECT_EQ(lines[1]["connection_id"], "a");

    // With an empty list p must not compute an index at all: it leaves the choice unset, explains
    // itself in the notice and sends nothing.
    ChannelApp empty(with_assistant(R"({"connections":[]})"));
    handle_key(empty.app, key_char('A'));
    handle_key(empty.app, key_char('p'));
    EXPECT_EQ(empty.app.notice, "No named connections. Supply a user-private --ai-config file.");
    EXPECT_FALSE(empty.app.screen.assistant()->assistant_connection);
    EXPECT_EQ(empty.lines(), "");

    // With none chosen the first connection is taken.
    ChannelApp first(with_assistant(R"({"connection":null})"));
    handle_key(first.app, key_char('A'));
    handle_key(first.app, key_char('p'));
    EXPECT_EQ(first.app.screen.assistant()->assistant_connection, 0u);
    EXPECT_EQ(request_lines(first)[0]["connection_id"], "local");
}

TEST(AssistantKeysTest, RequestKeys) {
    // Case matters in this table: s asks for context and S for the subscription setup, while c
    // cancels and a capital C, tested on its own below, ends the run. Each key sends exactly one
    // request and leaves the assistant open.
    const std::pair<char32_t, const char*> keys[] = {
        {'c', "ai_cancel"},   {'d', "ai_models"},     {'r', "ai_resume"},         {'t', "ai_probe"},
        {'l', "ai_login"},    {'u', "ai_account"},    {'K', "ai_checkpoint"},     {'w', "ai_worker_acquire"},
        {'S', "ai_setup_subscription"}, {'m', "ai_enable"}, {'s', "ai_context"}};
    ChannelApp c(with_assistant());
    handle_key(c.app, key_char('A'));
    for (const auto& [key, action] : keys) handle_key(c.app, key_char(key));
    const auto lines = request_lines(c);
    ASSERT_EQ(lines.size(), std::size(keys));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["action"], keys[i].second);
    EXPECT_TRUE(c.app.screen.assistant_open());

    // The m key is a toggle that reads the session's `product_mode`: in "ai-assisted" it asks to
    // disable, while the plain sample above asked to enable.
    json ai = with_assistant();
    ai["product_mode"] = "ai-assisted";
    ChannelApp on(ai);
    handle_key(on.app, key_char('A'));
    handle_key(on.app, key_char('m'));
    EXPECT_EQ(request_lines(on)[0]["action"], "ai_disable");
}

TEST(AssistantKeysTest, ScrollCloseRawAndEvidence) {
    TerminalApp app = make_app(with_assistant());
    handle_key(app, key_char('A'));
    // PageDown and j together move 16 lines and Up takes back 8. Home returns to 0, and k at 0
    // stays there, so the scroll never turns negative.
    handle_key(app, key_code(KeyCode::PageDown));
    handle_key(app, key_char('j'));
    EXPECT_EQ(app.screen.assistant()->assistant_scroll, 16);
    handle_key(app, key_code(KeyCode::Up));
    EXPECT_EQ(app.screen.assistant()->assistant_scroll, 8);
    handle_key(app, key_code(KeyCode::Home));
    EXPECT_EQ(app.screen.assistant()->assistant_scroll, 0);
    handle_key(app, key_char('k'));
    EXPECT_EQ(app.screen.assistant()->assistant_scroll, 0);
    handle_key(app, key_char('v'));
    EXPECT_TRUE(app.assistant_raw);
    // The e key leaves the assistant and shows the selected item's raw evidence in the detail
    // behind it. That flag is separate from `assistant_raw`, which v switched on just before.
    handle_key(app, key_char('e'));
    EXPECT_FALSE(app.screen.assistant_open());
    EXPECT_TRUE(app.raw_evidence);
    EXPECT_EQ(app.notice, "Selected canonical evidence · v returns to readable detail");
    // Inside the assistant q only closes the overlay, where the palette takes it as text. The
    // overlay is opened anew on each round because the key before has closed it.
    for (auto key : {key_char('A'), key_char('q'), key_code(KeyCode::Esc)}) {
        app.screen.overlay = AssistantOverlay{};
        EXPECT_TRUE(handle_key(app, key));
        EXPECT_FALSE(app.screen.assistant_open());
    }
}

// C returns false just as quitting does; `exit_for_connect` is what tells the caller that the run
// ended in order to connect.
TEST(AssistantKeysTest, ConnectKeyEndsTheRun) {
    TerminalApp app = make_app(with_assistant());
    handle_key(app, key_char('A'));
    EXPECT_FALSE(handle_key(app, key_char('C')));
    EXPECT_TRUE(app.exit_for_connect);
}

// ---- experiment form ----

TEST(ExperimentFormKeysTest, InputLimitsAndEscape) {
    TerminalApp app = make_app(sample(), ViewId::Project);
    open_experiment_form(app, FormKind::PlanExperiment);
    ASSERT_TRUE(app.screen.form_kind());
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_TRUE(app.screen.form()->form_answers.empty()) << "an empty answer does not advance";
    // Unlike the assistant's prompt, this input takes a character that starts below the limit even
    // if it ends above it: é on 4,095 bytes makes 4,097, and only the next key is refused.
    // Backspace removes both bytes of é and gives 4,095 again.
    app.screen.form()->form_input = std::string(4095, 'x');
    handle_key(app, key_char(U'é'));
    EXPECT_EQ(app.screen.form()->form_input.size(), 4097u);
    handle_key(app, key_char('y'));
    EXPECT_EQ(app.screen.form()->form_input.size(), 4097u);
    handle_key(app, key_code(KeyCode::Backspace));
    EXPECT_EQ(app.screen.form()->form_input.size(), 4095u);
    handle_key(app, key_char('q'));
    EXPECT_TRUE(app.screen.form_kind()) << "q is typed into the answer";

    // The number of stored answers decides which question is being asked. Four answers make the
    // variables question the current one, so its larger limit holds: y brings the input to 16,384
    // bytes and z is refused.
    app.screen.form()->form_answers = {"h", "p", "t", "c"};
    app.screen.form()->form_input = std::string(16383, 'x');
    handle_key(app, key_char('y'));
    handle_key(app, key_char('z'));
    EXPECT_EQ(app.screen.form()->form_input.size(), 16384u) << "the variables answer takes 16 KiB";

    handle_key(app, key_code(KeyCode::Esc));
    EXPECT_FALSE(app.screen.form_kind());
    open_experiment_form(app, FormKind::PlanExperiment);
    EXPECT_TRUE(app.screen.form()->form_answers.empty()) << "closing dropped the answers";
    EXPECT_TRUE(app.screen.form()->form_input.empty());
}

TEST(ExperimentFormKeysTest, PlanSendsItsFiveAnswers) {
    ChannelApp c(sample(), ViewId::Project);
    TerminalApp& app = c.app;
    open_experiment_form(app, FormKind::PlanExperiment);
    for (const char* answer : {"h", "p", "t", "c"}) {
        type(app, answer);
        handle_key(app, key_code(KeyCode::Enter));
    }
    // `[1]` is valid JSON but no object, so parsing alone is not enough to pass. The form stays
    // open with its four answers and nothing is sent.
    type(app, "[1]");
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_EQ(app.notice, "Variables must be a JSON object; edit or Esc to cancel");
    EXPECT_TRUE(app.screen.form_kind());
    EXPECT_EQ(c.lines(), "");
    // The refused text is left in the input for editing, so it has to be emptied here or the new
    // answer would be typed behind `[1]`.
    app.screen.form()->form_input.clear();
    type(app, "{\"seed\":1}");
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_FALSE(app.screen.form_kind());
    const auto lines = request_lines(c);
    // The four earlier Enters and the refused one sent nothing: a plan goes out once, when the
    // last answer is accepted. The variables travel as a JSON object, not as the string that was
    // typed.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["action"], "plan_experiment");
    EXPECT_EQ(lines[0]["variables"], json::parse("{\"seed\":1}"));
}

// ---- filter line ----

TEST(FilterKeysTest, LimitsBidiAndEditing) {
    ChannelApp c(sample(), ViewId::Topics);
    TerminalApp& app = c.app;
    rebuild_rows(app);
    app.last_view_state = view_state_snapshot(app);
    handle_key(app, key_char('/'));
    ASSERT_TRUE(app.filter_editing);
    type(app, "ros");
    EXPECT_EQ(app.filter, "ros");
    ASSERT_EQ(app.rows.size(), 1u) << "rows follow the filter as it is typed";
    EXPECT_EQ(app.rows[0].id(), "topic:/rosout");
    // U+202E and U+2067 are direction controls, one an override and the other an isolate; both
    // kinds are refused with a notice and leave the filter as it was. The notice is emptied in
    // between so that the second check cannot pass on the first key's text.
    handle_key(app, key_char(0x202E));
    EXPECT_EQ(app.notice, kFilterRefusesBidiNotice);
    app.notice.clear();
    handle_key(app, key_char(0x2067));
    EXPECT_EQ(app.notice, kFilterRefusesBidiNotice);
    EXPECT_EQ(app.filter, "ros");
    handle_key(app, key_code(KeyCode::Backspace));
    EXPECT_EQ(app.filter, "ro");
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_FALSE(app.filter_editing);
    EXPECT_EQ(app.filter, "ro");
    // Each change of the filter told the backend once.
    const auto lines = request_lines(c);
    // The four changes are r, ro, ros and, after Backspace, ro. Opening the line, the two refused
    // characters and Enter change nothing and so send nothing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back()["filter"], "ro");

    handle_key(app, key_char('/'));
    for (int i = 0; i < 300; ++i) handle_key(app, key_char(U'ß'));
    EXPECT_EQ(utf8_char_count(app.filter), 256u);
    // Esc drops the filter and brings both topics back, whereas Enter above closed the line and
    // kept the filter applied.
    handle_key(app, key_code(KeyCode::Esc));
    EXPECT_FALSE(app.filter_editing);
    EXPECT_EQ(app.filter, "");
    EXPECT_EQ(app.rows.size(), 2u);
}

// A name holding a joiner sequence is found by typing (or pasting) that sequence: the query
// keeps the joiners it was typed with and compares in the form the label shows.
TEST(FilterKeysTest, AJoinerSequenceFindsItsName) {
    // Three emoji joined by two U+200D characters (bytes E2 80 8D). They arrive as five separate
    // keys, so each joiner must be accepted by itself although it shows nothing.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 👨‍👩‍👧
    const std::string name = "/\xE5\xAE\xB6\xE6\x97\x8F" + family + "/zwj";             // /家族👨‍👩‍👧/zwj
    json s = sample();
    s["entities"].push_back({{"id", "topic:" + name}, {"kind", "topic"}, {"name", name}});
    for (const bool palette : {false, true}) {
        SCOPED_TRACE(palette ? "palette" : "filter");
        ChannelApp c(s, ViewId::Topics);
        TerminalApp& app = c.app;
        rebuild_rows(app);
        handle_key(app, key_char(palette ? ':' : '/'));
        type(app, family);
        if (palette) {
            ASSERT_TRUE(app.screen.palette());
            EXPECT_EQ(app.screen.palette()->query, family);
            const std::vector<PaletteEntry> entries = palette_entries(app, app.screen.palette()->query);
            ASSERT_EQ(entries.size(), 1u);
            // The target is compared with the full id, joiners included: matching may use the form
            // shown on screen, but following the entry needs the id as the session wrote it.
            EXPECT_EQ(entries[0].target, PaletteTarget(std::string("topic:" + name)));
        } else {
            EXPECT_EQ(app.filter, family);
            EXPECT_EQ(app.notice, "");
            ASSERT_EQ(app.rows.size(), 1u);
            EXPECT_EQ(app.rows[0].id(), "topic:" + name);
        }
    }
}

// A saved filter comes back as it was written, and the first key does not send it back
// rewritten.
TEST(FilterKeysTest, ASavedFilterIsRestoredAsWritten) {
    json s = sample();
    // With the selection gone, the tab and filter can only come from `view_state`. The filter ends
    // in an invisible U+200B, which would be lost if restoring it cleaned the text.
    s.erase("selection");
    s["view_state"] = {{"tab", 2}, {"filter", "sc\xE2\x80\x8B"}, {"selected_id", ""}};
    ChannelApp c(s, ViewId::Health);
    apply_startup_selection(c.app);
    EXPECT_EQ(c.app.filter, "sc\xE2\x80\x8B");
    handle_key(c.app, key_code(KeyCode::Down));
    // A line here would mean that the restored filter was taken for a change by the user and saved
    // again.
    EXPECT_EQ(c.lines(), "");
}

// ---- launch-log viewer ----

json log_session(const char* page) {
    // Puts a page into the session as if the backend had already answered a `launch_log` request,
    // since no backend answers in these tests.
    json s = sample();
    s["runtime"]["launch_log_page"] = json::parse(page);
    return s;
}

constexpr const char* kCurrentAtEnd = R"({"path":"/ws/launch.log","query":"","severity":"all","context":0,
    "start":40,"previous_start":20,"next_start":60,"at_end":true})";

TEST(LogViewerKeysTest, PagingRequestsAreExact) {
    ChannelApp c(log_session(kCurrentAtEnd));
    TerminalApp& app = c.app;
    handle_key(app, key_char('L'));
    ASSERT_TRUE(app.screen.log_open());
    app.screen.log()->log_scroll = 5;
    handle_key(app, key_code(KeyCode::Down));  // at the end: nothing
    EXPECT_EQ(app.screen.log()->log_scroll, 5);
    handle_key(app, key_code(KeyCode::PageUp));
    handle_key(app, key_char('r'));
    EXPECT_EQ(app.screen.log()->log_scroll, 0) << "every page request scrolls back to the top";
    auto lines = request_lines(c);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& l : lines) {
        EXPECT_EQ(l["action"], "launch_log");
        EXPECT_EQ(l["query"], "");
        EXPECT_EQ(l["severity"], "all");
        EXPECT_EQ(l["context"], 0);
        EXPECT_GE(l["limit"].get<int>(), 1);
        EXPECT_LE(l["limit"].get<int>(), 80);
        // The six members are the action and the five checked above and below it: query, severity,
        // context, limit and start. A member added to the request has to be added here too.
        EXPECT_EQ(l.size(), 6u);
    }
    EXPECT_EQ(lines[0]["start"], 0);
    EXPECT_EQ(lines[1]["start"], 20);
    EXPECT_EQ(lines[2]["start"], 40);

    // c twice: 2 context lines, then none again; the page no longer answers, so ↓ asks for line 0.
    handle_key(app, key_char('c'));
    EXPECT_EQ(app.log_context, 2u);
    handle_key(app, key_code(KeyCode::Down));
    handle_key(app, key_char('c'));
    EXPECT_EQ(app.log_context, 0u);
    lines = request_lines(c);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3]["context"], 2);
    EXPECT_EQ(lines[3]["start"], 0);
    EXPECT_EQ(lines[4]["start"], 0);
    EXPECT_EQ(lines[4]["context"], 2);
    EXPECT_EQ(lines[5]["context"], 0);
}

TEST(LogViewerKeysTest, DownFollowsNextStartWhenNotAtTheEnd) {
    ChannelApp c(log_session(R"({"path":"/ws/launch.log","query":"","severity":"all","context":0,
        "start":40,"next_start":60,"previous_start":"20"})"));
    // Setting the overlay directly skips the request that L sends on opening, so only the two
    // paging keys are counted.
    c.app.screen.overlay = LaunchLogOverlay{};
    handle_key(c.app, key_code(KeyCode::PageDown));
    handle_key(c.app, key_code(KeyCode::Up));
    const auto lines = request_lines(c);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["start"], 60);
    EXPECT_EQ(lines[1]["start"], 0) << "a previous start that is no unsigned integer reads as 0";
}

TEST(LogViewerKeysTest, SearchSeverityFullAndPanning) {
    ChannelApp c(log_session(kCurrentAtEnd));
    TerminalApp& app = c.app;
    app.screen.overlay = LaunchLogOverlay{};
    handle_key(app, key_char('/'));
    ASSERT_TRUE(app.screen.log()->log_search_editing);
    app.screen.log()->log_search_input = std::string(127, 'a');
    handle_key(app, key_char('b'));
    handle_key(app, key_char('c'));
    EXPECT_EQ(app.screen.log()->log_search_input.size(), 128u);
    handle_key(app, key_code(KeyCode::Esc));
    EXPECT_FALSE(app.screen.log()->log_search_editing);
    EXPECT_EQ(app.log_query, "") << "Esc keeps the applied query";
    EXPECT_EQ(c.lines(), "");

    // Opening the search again starts from the applied query, still empty here, so the 128
    // characters dropped by Esc do not come back.
    handle_key(app, key_char('/'));
    EXPECT_EQ(app.screen.log()->log_search_input, "");
    type(app, "fatal");
    handle_key(app, key_code(KeyCode::Enter));
    EXPECT_EQ(app.log_query, "fatal");
    handle_key(app, key_char('e'));
    handle_key(app, key_char('w'));
    handle_key(app, key_char('a'));
    handle_key(app, key_code(KeyCode::Right));
    handle_key(app, key_code(KeyCode::Right));
    handle_key(app, key_code(KeyCode::Left));
    // Two steps right and one left leave 8 columns, so a step is 8. Panning and the j and k
    // scrolling work on the page at hand and send nothing.
    EXPECT_EQ(app.screen.log()->log_offset, 8);
    handle_key(app, key_char('j'));
    handle_key(app, key_char('j'));
    handle_key(app, key_char('k'));
    EXPECT_EQ(app.screen.log()->log_scroll, 1);
    // Set directly, without a request, so that f has a context to reset. f clears query, severity,
    // context and panning together and sends one request, not one for each.
    app.log_context = 2;
    handle_key(app, key_char('f'));
    EXPECT_EQ(app.log_query, "");
    EXPECT_EQ(app.log_severity, LogSeverity::All);
    EXPECT_EQ(app.log_context, 0u);
    EXPECT_EQ(app.screen.log()->log_offset, 0);
    const auto lines = request_lines(c);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["query"], "fatal");
    EXPECT_EQ(lines[1]["severity"], "error");
    EXPECT_EQ(lines[2]["severity"], "warning");
    EXPECT_EQ(lines[3]["severity"], "all");
    EXPECT_EQ(lines[4]["query"], "");
    for (const auto& l : lines) EXPECT_EQ(l["start"], 0);

    handle_key(app, key_char('L'));
    EXPECT_FALSE(app.screen.log_open());
}

}  // namespace
}  // namespace qv
