// The cache records' text form: compact writing with every member, positioned reading in
// object and array form, and the workflow cache's own rules.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache_test_support.hpp"
#include "client/cache_text_reader.hpp"
#include "client/pending.hpp"
#include "client/workflow_cache.hpp"

namespace lw {
namespace {

// Pins down the exact text and rules of two saved records by writing, reading, saving and loading
// them and comparing whole values, error kinds and error messages. The two builders at the top
// supply filled-in records for the round trips, and small text helpers make inputs with an extra,
// deeply nested member. Accepted inputs are compared with a whole record, while refused ones are
// compared with a literal message that ends in a line and column, so a change in wording or in
// where the reader stops breaks a test. The later tests cover the rules for reusing a key, keeping
// a refusal, fixing a candidate ID and limiting the saved size. The tests share no state: those
// that touch the disk make their own temporary directory.
Pending full_pending() {
    return Pending{"ctx", "src", "env", "approval-1", "ui-42-1700000000000000000", std::string("job-7"),
                   std::string("stale_source")};
}

// Gives the round trip a record in which a member lost or read into the wrong place shows up as a
// difference. `canonical.canonical_job_id` and `refused_keys` are left as the new record has them,
// so those two need their own tests.
WorkflowCache full_workflow() {
    WorkflowCache w = new_workflow_cache("ctx", "src", "env", "candidate-0123456789abcdef0123456789abcdef");
    int n = 0;
    // A running counter gives each filled member its own value: v1 to v15 for the record's own
    // members, v16 to v21 for `canonical`, v22 to v27 for `paired`, and v28 for the last
    // assignment. With one repeated value, two swapped members would still compare equal.
    auto next = [&n] { return std::string("v") + std::to_string(++n); };
    for (auto* field : {&w.candidate_id, &w.propose_key, &w.proposal_id, &w.patch_sha256, &w.approve_key, &w.reviewer,
                        &w.rationale, &w.approval_ref, &w.submit_key, &w.job_id, &w.commit_key, &w.candidate_commit,
                        &w.prepare_key, &w.prepare_job_id, &w.plan_ref}) {
        *field = next();
    }
    // Mixes quotes, a newline, a tab, a backslash, a control character and a two-byte UTF-8
    // character, so one value exercises both the writer's escaping and the reader's unescaping.
    w.proposed_text = std::string("line \"one\"\n\ttab \\ back\x01 \xC3\xA9 end", 29);
    for (auto* action : {&w.canonical, &w.paired}) {
        for (auto* field : {&action->approve_key, &action->reviewer, &action->rationale, &action->approval_ref,
                            &action->submit_key, &action->job_id}) {
            *field = next();
        }
    }
    // Set apart from the loop because only `paired` gets this member here. One action with it and
    // one without means the round trip covers both the string and the null.
    w.paired.canonical_job_id = next();
    return w;
}

constexpr const char* fresh_pending_text =
    R"({"context_id":"c","source_hash":"s","environment_hash":"e","approval_ref":"a","idempotency_key":"k",)"
    R"("job_id":null,"definitive_refusal":null})";

// Compares against literal text, so member order, the absence of spaces and the writing of empty
// optionals as null are all fixed. A round trip alone would miss a change made to writer and
// reader together.
TEST(PendingText, FreshRecordIsWrittenWithNullsAndReadsBack) {
    const Pending fresh{"c", "s", "e", "a", "k", std::nullopt, std::nullopt};
    auto text = write_pending_json(fresh);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, fresh_pending_text);
    auto back = read_pending_json(*text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, fresh);
}

TEST(PendingText, FullRecordRoundTrips) {
    auto text = write_pending_json(full_pending());
    ASSERT_TRUE(text.ok());
    auto back = read_pending_json(*text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, full_pending());
}

// `n` containers, arrays and objects in turn, around a null: a value nested n deep.
std::string nested(std::size_t n) {
    std::string open, close;
    for (std::size_t i = 0; i < n; ++i) {
        // Even steps open an array and odd steps an object. Closers go in at the front because the
        // last container opened must close first: nested(3) gives [{"k":[null]}], and nested(0) is
        // a bare null.
        open += i % 2 == 0 ? "[" : R"({"k":)";
        close.insert(0, i % 2 == 0 ? "]" : "}");
    }
    return open + "null" + close;
}

// A fresh record with one more member, "extra", holding `value`.
std::string with_extra(const std::string& value) {
    std::string text = fresh_pending_text;
    // Position 1 is just after the opening brace, so the unknown member comes first and the reader
    // must skip it and then still find the real ones. The added comma is valid only because
    // members follow it.
    text.insert(1, R"("extra":)" + value + ",");
    return text;
}

TEST(PendingText, AcceptedForms) {
    struct Case {
        std::string text;
        Pending expected;
    };
    const Pending base{"c", "s", "e", "a", "k", std::nullopt, std::nullopt};
    Pending with_job = base;
    with_job.job_id = "j";
    // An array may stop after its sixth element, leaving `definitive_refusal` empty, and an object
    // may leave out both optional members and use any order. Names match exactly: "Context_id" and
    // "context_id " are other members, so their values may have any type without causing a fault.
    const std::vector<Case> cases = {
        {R"(["c","s","e","a","k",null])", base},
        {R"(["c","s","e","a","k","j",null])", with_job},
        {R"({"idempotency_key":"k","approval_ref":"a","environment_hash":"e","source_hash":"s","context_id":"c"})", base},
        {" \t\r\n" + std::string(fresh_pending_text) + " \n", base},
        {R"({"context_id":"c","Context_id":5,"context_id ":{"x":[1,{"y":null}]},"source_hash":"s",)"
         R"("environment_hash":"e","approval_ref":"a","idempotency_key":"k","job_id":"j","extra":[[[]]]})",
         with_job},
        // A member of another name is skipped however deep it nests, up to the skipping bound.
        {with_extra(nested(30)), base},
        {with_extra(nested(1000)), base},
        {with_extra(nested(max_skipped_json_depth - 1)), base},
        {with_extra(std::string(max_skipped_json_depth, '[') + std::string(max_skipped_json_depth, ']')), base},
        {with_extra(R"([{"a":[1,{"a":2}],"b":"\u00e9"},-0.5e3,true,{}])"), base},
    };
    for (const auto& c : cases) {
        auto read = read_pending_json(c.text);
        ASSERT_TRUE(read.ok()) << c.text << "\n" << read.error().text;
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

// Faults carry the reader's message and the position where it was found.
TEST(PendingText, FaultsNameTheirPosition) {
    // The brackets are never closed, so reading on to the end would give an end-of-input fault.
    // The expected messages instead show the reader stopping early: at the first bracket where a
    // string is due, or at the depth bound inside a skipped member.
    const std::string deep(65536, '[');
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {" \n ", "EOF while parsing a value at line 2 column 1"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {R"("abc")", R"(invalid type: string "abc", expected struct Pending at line 1 column 5)"},
        {"null", "invalid type: null, expected struct Pending at line 1 column 4"},
        {R"(["c","s","e","a","k"])", "invalid length 5, expected struct Pending with 7 elements at line 1 column 21"},
        {"[]", "invalid length 0, expected struct Pending with 7 elements at line 1 column 2"},
        {R"(["c","s","e","a","k",null,null,1])", "trailing characters at line 1 column 32"},
        {R"(["c","s","e","a","k",null,null,])", "trailing comma at line 1 column 32"},
        {R"(["c","s","e","a","k",null,])", "trailing comma at line 1 column 27"},
        {R"(["c",5,"e","a","k",null])", "invalid type: integer `5`, expected a string at line 1 column 6"},
        {R"({"context_id":"c","job_id":null,"job_id":"j"})", "duplicate field `job_id` at line 1 column 40"},
        {R"({"job_id":null,"job_id"})", "duplicate field `job_id` at line 1 column 23"},
        {R"({"context_id":"c","source_hash":"s","environment_hash":"e","approval_ref":"a"})",
         "missing field `idempotency_key` at line 1 column 78"},
        {"{\n  \"context_id\": 1.5\n}", "invalid type: floating point `1.5`, expected a string at line 2 column 19"},
        {"{\"context_id\": true}", "invalid type: boolean `true`, expected a string at line 1 column 19"},
        {R"({"job_id":[1],"context_id":5})", "invalid type: sequence, expected a string at line 1 column 11"},
        {R"({"job_id":{},"context_id":5})", "invalid type: map, expected a string at line 1 column 11"},
        {R"({"context_id":"a\nb"})", "missing field `source_hash` at line 1 column 21"},
        {R"({"source_hash":"a\nb\u001b"x})", "expected `,` or `}` at line 1 column 28"},
        {R"({"source_hash" 1})", "expected `:` at line 1 column 16"},
        {R"({"source_hash":})", "expected value at line 1 column 16"},
        {R"({"source_hash":"s",})", "trailing comma at line 1 column 20"},
        {R"({source_hash:1})", "key must be a string at line 1 column 2"},
        {R"({"source_hash":"s")", "EOF while parsing an object at line 1 column 18"},
        {R"(["c")", "EOF while parsing a list at line 1 column 4"},
        {R"(["c",)", "EOF while parsing a value at line 1 column 5"},
        {R"({"x":nul})", "expected ident at line 1 column 9"},
        {std::string(fresh_pending_text) + "\n x", "trailing characters at line 2 column 2"},
        // Nesting is bounded: neither form can run the reader out of stack.
        {deep, "invalid type: sequence, expected a string at line 1 column 2"},
        // A member of another name is skipped up to its own bound, and must still be well-formed.
        {R"({"other":)" + deep, "JSON depth exceeds 10000 at line 1 column 10009"},
        {with_extra(std::string(max_skipped_json_depth + 1, '[') + std::string(max_skipped_json_depth + 1, ']')),
         "JSON depth exceeds 10000 at line 1 column 10009"},
        {R"({"extra":[[{"a":1,"a":2}]]})", "duplicate JSON key at line 1 column 21"},
        {R"({"extra":[[1,]]})", "trailing comma at line 1 column 14"},
        {R"({"extra":[[1 2]]})", "expected `,` or `]` at line 1 column 14"},
        {R"({"extra":{"a" 1}})", "expected `:` at line 1 column 15"},
        {R"({"extra":{"a":1,2}})", "key must be a string at line 1 column 17"},
        {R"({"extra":[[)", "EOF while parsing a list at line 1 column 11"},
        {R"({"extra":[{"a":"\x"}]})", "invalid escape at line 1 column 18"},
        // A member of ours keeps its own bound.
        {R"({"job_id":)" + deep, "invalid type: sequence, expected a string at line 1 column 11"},
    };
    for (const auto& c : cases) {
        auto read = read_pending_json(c.text);
        // Only the first 80 characters are printed on failure, because some inputs run to more
        // than 65,000.
        ASSERT_FALSE(read.ok()) << c.text.substr(0, 80);
        EXPECT_EQ(read.error().kind, ErrorKind::invalid_data);
        EXPECT_EQ(read.error().text, c.message) << c.text.substr(0, 80);
    }
}

TEST(PendingText, StringFoundIsQuotedWithEscapes) {
    auto read = read_pending_json(R"({"job_id":null,"context_id":"c","definitive_refusal":false})");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text, "invalid type: boolean `false`, expected a string at line 1 column 58");
    auto quoted = read_pending_json(R"("a\"b\n\u001b")");
    ASSERT_FALSE(quoted.ok());
    EXPECT_EQ(quoted.error().text, R"(invalid type: string "a\"b\n\u{1b}", expected struct Pending at line 1 column 14)");
}

TEST(PrepareAndSave, PrepareReusesOnlyAnExactMatch) {
    const Workspace ws{"ctx", "src", "env", "scope", "assured"};
    Pending loaded = full_pending();
    // On a match the whole record comes back, including its job and refusal, so repeating the same
    // request keeps its idempotency key.
    EXPECT_EQ(prepare_pending(ws, "approval-1", loaded), loaded);

    struct Case {
        const char* name;
        Workspace ws;
        std::string approval_ref;
    };
    // Each row changes one of the four compared values and keeps the rest. "env " differs from
    // "env" by a trailing space alone, which fixes the comparison as exact, with no trimming.
    const std::vector<Case> differing = {
        {"approval", ws, "approval-2"},
        {"context", {"ctx2", "src", "env", "scope", "assured"}, "approval-1"},
        {"source", {"ctx", "src2", "env", "scope", "assured"}, "approval-1"},
        {"environment", {"ctx", "src", "env ", "scope", "assured"}, "approval-1"},
    };
    for (const auto& c : differing) {
        const Pending fresh = prepare_pending(c.ws, c.approval_ref, loaded);
        EXPECT_EQ(fresh.context_id, c.ws.context_id) << c.name;
        EXPECT_EQ(fresh.source_hash, c.ws.source_hash) << c.name;
        EXPECT_EQ(fresh.environment_hash, c.ws.environment_hash) << c.name;
        EXPECT_EQ(fresh.approval_ref, c.approval_ref) << c.name;
        // A new key must come with an empty job and refusal. Carrying either over would tie the
        // outcome of the old request to different inputs.
        EXPECT_NE(fresh.idempotency_key, loaded.idempotency_key) << c.name;
        EXPECT_FALSE(fresh.job_id) << c.name;
        EXPECT_FALSE(fresh.definitive_refusal) << c.name;
    }

    const std::string prefix = "ui-" + std::to_string(::getpid()) + "-";
    // With no earlier record, two calls with equal arguments in one process must still give
    // different keys. The process ID in the prefix is the same for both, so the digits after it
    // have to differ.
    const Pending a = prepare_pending(ws, "approval-1", std::nullopt);
    const Pending b = prepare_pending(ws, "approval-1", std::nullopt);
    EXPECT_EQ(a.idempotency_key.rfind(prefix, 0), 0u) << a.idempotency_key;
    EXPECT_NE(a.idempotency_key, b.idempotency_key);
    EXPECT_EQ(a.idempotency_key.substr(prefix.size()).find_first_not_of("0123456789"), std::string::npos);
}

TEST(PrepareAndSave, PendingFileRoundTrip) {
    test::TempDir tmp;
    const std::string path = tmp.path() + "/quorvelin/labwright-pending.json";
    auto none = load_pending(path);
    ASSERT_TRUE(none.ok());
    // A file that does not exist is a success holding no record. Callers must therefore check both
    // the result and the optional inside it.
    EXPECT_FALSE(none->has_value());
    ASSERT_TRUE(save_pending(path, full_pending()).ok());
    auto loaded = load_pending(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    EXPECT_EQ(loaded->value(), full_pending());

    test::write_file(path, std::string(fresh_pending_text) + " x");
    auto bad = load_pending(path);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, ErrorKind::invalid_data);
    // The valid text is N bytes long, the space is column N + 1 and the stray x is column N + 2.
    // Damaged content is an error, so it can't be mistaken for a file that isn't there.
    EXPECT_EQ(bad.error().text, "trailing characters at line 1 column " + std::to_string(std::string(fresh_pending_text).size() + 2));
}

TEST(WorkflowText, NewRecordHasEveryMember) {
    const WorkflowCache fresh = new_workflow_cache("c", "s", "e", "candidate-k");
    auto text = write_workflow_cache_json(fresh);
    ASSERT_TRUE(text.ok());
    // Both actions are written out as full objects of nulls even when nothing is set. The reader
    // depends on that: it refuses a null in place of an action.
    const std::string action =
        R"({"approve_key":null,"reviewer":null,"rationale":null,"approval_ref":null,"submit_key":null,)"
        R"("job_id":null,"canonical_job_id":null})";
    EXPECT_EQ(*text,
              R"({"context_id":"c","source_hash":"s","environment_hash":"e","create_key":"candidate-k",)"
              R"("candidate_id":null,"propose_key":null,"proposed_text":null,"proposal_id":null,"patch_sha256":null,)"
              R"("approve_key":null,"reviewer":null,"rationale":null,"approval_ref":null,"submit_key":null,)"
              R"("job_id":null,"commit_key":null,"candidate_commit":null,"prepare_key":null,"prepare_job_id":null,)"
              R"("plan_ref":null,"canonical":)" +
                  action + R"(,"paired":)" + action + "}");
    auto back = read_workflow_cache_json(*text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, fresh);
}

TEST(WorkflowText, FullRecordRoundTripsThroughTheFile) {
    test::TempDir tmp;
    const std::string path = tmp.path() + "/quorvelin/labwright-workflow.json";
    ASSERT_TRUE(save_workflow_cache(path, full_workflow()).ok());
    auto loaded = load_workflow_cache(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text;
    EXPECT_EQ(loaded->value(), full_workflow());
}

TEST(WorkflowText, ArrayAndObjectForms) {
    // Fifteen elements reach exactly to `job_id`, and the later members take their defaults. This
    // is the shortest array accepted, since the first fault below drops one element and is refused
    // with length 14.
    const std::string fifteen = R"(["c","s","e","k",null,null,null,null,null,null,null,null,null,null,"j"])";
    auto read = read_workflow_cache_json(fifteen);
    ASSERT_TRUE(read.ok()) << read.error().text;
    WorkflowCache expected = new_workflow_cache("c", "s", "e", "k");
    expected.job_id = "j";
    EXPECT_EQ(*read, expected);

    // The two forms can be mixed: here the outer record is an object and the action an array. Six
    // elements are enough for an action, leaving `canonical_job_id` empty, and the omitted
    // `canonical` becomes a default action.
    const std::string paired_array =
        R"({"context_id":"c","source_hash":"s","environment_hash":"e","create_key":"k",)"
        R"("paired":["ak","r","why","ar","sk","pj"]})";
    auto mixed = read_workflow_cache_json(paired_array);
    ASSERT_TRUE(mixed.ok()) << mixed.error().text;
    EXPECT_EQ(mixed->canonical, SimulationActionCache{});
    EXPECT_EQ(mixed->paired,
              (SimulationActionCache{"ak", "r", "why", "ar", "sk", "pj", std::nullopt}));

    auto action = read_workflow_cache_json(R"({"context_id":"c","source_hash":"s","environment_hash":"e",)"
                                           R"("create_key":"k","canonical":[null,null,null,null,null,"j","g"]})");
    ASSERT_TRUE(action.ok()) << action.error().text;
    EXPECT_EQ(action->canonical.canonical_job_id, std::optional<std::string>("g"));

    struct Case {
        std::string text;
        std::string message;
    };
    // Columns count from the start of the whole text, even for a fault inside an action: the 7 in
    // the last row is column 96. An action may be left out, but it may not be null or an array of
    // five.
    const std::vector<Case> faults = {
        {R"(["c","s","e","k",null,null,null,null,null,null,null,null,null,null])",
         "invalid length 14, expected struct WorkflowCache with 22 elements at line 1 column 67"},
        {R"({"context_id":"c","source_hash":"s","environment_hash":"e","create_key":"k","canonical":null})",
         "invalid type: null, expected struct SimulationActionCache at line 1 column 92"},
        {R"({"context_id":"c","source_hash":"s","environment_hash":"e"})",
         "missing field `create_key` at line 1 column 59"},
        {R"({"context_id":"c","source_hash":"s","environment_hash":"e","create_key":"k","paired":[null,null,null,null,null]})",
         "invalid length 5, expected struct SimulationActionCache with 7 elements at line 1 column 111"},
        {R"({"context_id":"c","source_hash":"s","environment_hash":"e","create_key":"k","paired":{"job_id":7}})",
         "invalid type: integer `7`, expected a string at line 1 column 96"},
    };
    for (const auto& c : faults) {
        auto r = read_workflow_cache_json(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().text, c.message) << c.text;
    }
}

// A job key's refusal for good is the one member written only when the record holds one, last,
// so every record without one is written as before; the array form keeps its 22 members.
TEST(WorkflowText, AKeptRefusalIsALastMemberOfTheObjectFormOnly) {
    WorkflowCache w = new_workflow_cache("c", "s", "e", "candidate-k");
    w.submit_key = "focused-k";
    // Taken before a refusal is kept, with `submit_key` already set, so that the later text can be
    // checked as this one plus a single added member.
    const std::string before = *write_workflow_cache_json(w);
    ASSERT_TRUE(before.ends_with("\"canonical_job_id\":null}}")) << before;

    // Cut on a character boundary: 1,023 bytes, then a two-byte character across the bound; the
    // cut copy says so.
    const std::string message = std::string(1023, 'x') + "\xC3\xA9 and more";
    keep_job_key_refusal(w, "focused-k", ServiceError{"conflict", message, false});
    // The first refusal for a key stands. This second one, for the same key, must change neither
    // the code nor the message and must not add an entry.
    keep_job_key_refusal(w, "focused-k", ServiceError{"later", "not kept", false});
    // The message is 1,023 + 2 + 9 = 1,034 bytes, and the note gives that full length. Keeping
    // 1,024 bytes would leave half of the two-byte character, so the cut falls back to 1,023.
    const std::string kept = std::string(1023, 'x') + " … (cut from 1034 bytes)";
    ASSERT_EQ(w.refused_keys, (std::vector<KeyRefusal>{{"focused-k", "conflict", kept}}));
    auto text = write_workflow_cache_json(w);
    ASSERT_TRUE(text.ok());
    // Dropping the closing brace of the earlier text and adding the new member must give the exact
    // result, which shows that the members before it are untouched.
    EXPECT_EQ(*text, before.substr(0, before.size() - 1) + R"(,"refused_keys":[{"key":"focused-k","code":"conflict",)" +
                         R"("message":")" + kept + R"("}]})");
    auto back = read_workflow_cache_json(*text);
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, w);
    // The lookup returns the shortened message, since the full one isn't stored.
    EXPECT_EQ(key_refused(*back, "focused-k"), (ServiceError{"conflict", kept, false}));
    // Another key was never refused.
    EXPECT_EQ(key_refused(*back, "focused-other"), std::nullopt);

    // A code past its bound is kept the same way, so a refusal of any length fits the record.
    WorkflowCache long_code = w;
    keep_job_key_refusal(long_code, "prepare-k", ServiceError{std::string(65000, 'c'), "m", false});
    // A refusal for another key is added at the end. The code keeps 256 bytes plus the note, while
    // the short message "m" stays as it is, without a note.
    EXPECT_EQ(long_code.refused_keys.back(), (KeyRefusal{"prepare-k", std::string(256, 'c') + " … (cut from 65000 bytes)", "m"}));

    const std::string twenty_two = R"(["c","s","e","k",null,null,null,null,null,null,null,null,null,null,null,null,)"
                                   R"(null,null,null,null,{},{}])";
    EXPECT_TRUE(read_workflow_cache_json(twenty_two).ok());
    // Replaces the closing bracket with a 23rd element. The text before it is 102 bytes and the
    // comma is column 103, so the fault falls at column 104, where the extra element begins.
    auto longer = read_workflow_cache_json(twenty_two.substr(0, twenty_two.size() - 1) + ",[]]");
    ASSERT_FALSE(longer.ok());
    EXPECT_EQ(longer.error().text, "trailing characters at line 1 column 104");
}

TEST(WorkflowRules, SetCandidateIdNeverReplacesAnotherId) {
    WorkflowCache w = new_workflow_cache("c", "s", "e", "candidate-k");
    ASSERT_TRUE(set_candidate_id(w, "cand-1").ok());
    EXPECT_EQ(w.candidate_id, std::optional<std::string>("cand-1"));
    // Setting the same ID again succeeds, so a repeated answer from an earlier request does no
    // harm.
    ASSERT_TRUE(set_candidate_id(w, "cand-1").ok());

    // These values are filled in so that the comparison after the refusal would show if the failed
    // call had cleared a saved key or job.
    w.propose_key = "proposal-k";
    w.job_id = "job-1";
    const WorkflowCache before = w;
    auto changed = set_candidate_id(w, "cand-2");
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error().kind, ErrorKind::other);
    EXPECT_EQ(changed.error().text, "candidate replay changed ID: Retire saved change keeps the saved keys aside before a "
                                    "fresh candidate; saved review and job keys retained");
    EXPECT_EQ(w, before);
    EXPECT_FALSE(set_candidate_id(w, "cand-1 ").ok());
}

TEST(WorkflowRules, OversizedRecordIsRefusedAndOldFileStays) {
    test::TempDir tmp;
    const std::string path = tmp.path() + "/quorvelin/labwright-workflow.json";
    const WorkflowCache small = new_workflow_cache("c", "s", "e", "candidate-k");
    ASSERT_TRUE(save_workflow_cache(path, small).ok());
    WorkflowCache big = small;
    // 32 KiB of characters that each take two to six bytes once escaped.
    std::string text;
    // Each round adds four bytes that become 2 + 2 + 6 + 2 = 12 once escaped. The 8,192 rounds
    // make 32,768 raw bytes but 98,304 written ones, so the record passes 64 KiB only if the
    // written text is what gets measured.
    for (int i = 0; i < 32768 / 4; ++i) text += "\"\\\x01\n";
    big.proposed_text = text;
    auto saved = save_workflow_cache(path, big);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().kind, ErrorKind::invalid_input);
    EXPECT_EQ(saved.error().text, "pending cache exceeds 64 KiB");
    // Loading the small record again shows that the size check refuses the save before the
    // existing file is replaced.
    auto loaded = load_workflow_cache(path);
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->value(), small);
}

}  // namespace
}  // namespace lw
