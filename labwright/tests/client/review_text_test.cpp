// The review-text rule and operation keys.
#include <set>

#include <gtest/gtest.h>

#include "client/review_operations.hpp"
#include "client/service_client.hpp"
#include "client_test_util.hpp"

namespace lw::test {
namespace {

// Checks the local rules that apply before a request goes out: which reviewer and rationale texts
// pass, how operation keys are formed, and how a client is configured from the environment. Most
// checks fold a result into one string through outcome, "ok" or "kind: text", so a table row can
// state success and failure alike. The last test makes one call, to show that a missing socket
// surfaces there and not in from_env.
TEST(ReviewText, Rule) {
    const std::string fail = "invalid_input: reviewer and rationale are required and limited to 128/1024 UTF-8 bytes";
    struct Case {
        const char* name;
        std::string reviewer, rationale, expected;
    };
    // Limits are inclusive and count bytes of the untrimmed text: 1 + 127 + 1 = 129 fails although
    // only 127 are letters. One character outside White_Space is enough to pass, which is why the
    // zero width space does.
    const Case cases[] = {
        {"plain", "Ada", "looks right", "ok"},
        {"reviewer of 128 bytes", std::string(128, 'r'), "ok", "ok"},
        {"reviewer of 129 bytes", std::string(129, 'r'), "ok", fail},
        {"spaces count towards the bound", " " + std::string(127, 'r') + " ", "ok", fail},
        {"rationale of 1024 bytes", "A", std::string(1024, 'w'), "ok"},
        {"rationale of 1025 bytes", "A", std::string(1025, 'w'), fail},
        {"empty reviewer", "", "ok", fail},
        {"empty rationale", "A", "", fail},
        {"reviewer of spaces and tabs", " \t \n\r\v\f", "ok", fail},
        {"reviewer of ideographic spaces", "\xe3\x80\x80\xe3\x80\x80", "ok", fail},
        {"rationale of NEL, NBSP and line separators", "A", "\xc2\x85\xc2\xa0\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\x8a\xe2\x81\x9f", fail},
        {"a letter between spaces", "  a  ", "\xe1\x9a\x80x\xe2\x80\xaf", "ok"},
        {"zero width space is no White_Space", "\xe2\x80\x8b", "ok", "ok"},
        {"a non-ASCII letter", "\xc3\xa9", "ok", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(validate_review_text(c.reviewer, c.rationale)), c.expected) << c.name;
}

// Ill-formed UTF-8 is no White_Space, even where a lax decoder would read a space.
TEST(ReviewText, BadBytesAreNotWhiteSpace) {
    // In order: a byte that UTF-8 never uses, two overlong forms that a lax decoder would turn
    // into U+0020, and a truncated sequence.
    for (const char* reviewer : {"\xff", "\xc0\xa0", "\xe0\x80\xa0", "\xe3\x80"})
        EXPECT_EQ(outcome(validate_review_text(reviewer, "ok")), "ok") << reviewer;
}

TEST(OperationKey, FormAndFreshness) {
    std::set<std::string> seen;
    // "candidate" comes twice, so that two keys with the same prefix are compared too.
    for (const char* prefix : {"candidate", "simulation-approval", "candidate"}) {
        auto key = new_operation_key(prefix);
        ASSERT_TRUE(key.ok()) << outcome(key);
        const std::string p = prefix;
        // 33 is the hyphen plus 32 hex digits: "candidate" has 9 characters, so its key has 42.
        ASSERT_EQ(key->size(), p.size() + 33);
        EXPECT_EQ(key->substr(0, p.size() + 1), p + "-");
        EXPECT_EQ(key->find_first_not_of("0123456789abcdef", p.size() + 1), std::string::npos) << *key;
        // Only the part after the prefix is stored; a repeat under a different prefix would fail
        // as well.
        EXPECT_TRUE(seen.insert(key->substr(p.size() + 1)).second) << "repeated key " << *key;
    }
}

TEST(OperationKey, SourceFailures) {
    // /dev/null opens but ends at once, so the read comes up short; the path below cannot be
    // opened at all.
    EXPECT_EQ(outcome(new_operation_key_from("/dev/null", "candidate")), "unexpected_eof: failed to fill whole buffer");
    EXPECT_EQ(outcome(new_operation_key_from("/nonexistent/random", "candidate")),
              "not_found: No such file or directory (os error 2)");
}

TEST(FromEnv, ContextAndSocket) {
    struct Case {
        const char* name;
        // nullopt stands for an unset variable, which differs from one set to an empty string.
        std::optional<std::string> socket, runtime, context;
        std::string expected;  // "path|context" or the error
    };
    // The context falls back to "slice" when unset or not UTF-8, but an empty one is kept. The
    // runtime directory is used when no socket is set.
    const Case cases[] = {
        {"defaults", "/tmp/none.sock", std::nullopt, std::nullopt, "/tmp/none.sock|slice"},
        {"empty context is kept", "/tmp/none.sock", std::nullopt, "", "/tmp/none.sock|"},
        {"context", std::nullopt, "/run/u", "lab-1", "/run/u/quorvelin/service.sock|lab-1"},
        {"context that is no UTF-8", "/tmp/none.sock", std::nullopt, "ab\xff", "/tmp/none.sock|slice"},
        {"no socket", std::nullopt, std::nullopt, "lab", "not_found: QUORVELIN_SOCKET or XDG_RUNTIME_DIR required"},
    };
    for (const auto& c : cases) {
        EnvGuard env;
        // All three variables are set for each case, so nothing carries over from the case before
        // or from the caller's shell.
        env.set("QUORVELIN_SOCKET", c.socket);
        env.set("XDG_RUNTIME_DIR", c.runtime);
        env.set("QUORVELIN_CONTEXT_ID", c.context);
        auto client = from_env();
        EXPECT_EQ(client.ok() ? client->socket_path() + "|" + client->context_id() : outcome(client), c.expected) << c.name;
    }
}

TEST(FromEnv, MissingSocketFileFailsOnlyAtTheFirstOperation) {
    EnvGuard env;
    env.set("QUORVELIN_SOCKET", "/nonexistent/service.sock");
    auto client = from_env();
    ASSERT_TRUE(client.ok());
    EXPECT_EQ(outcome(call_read(*client, "ui-workspace-open", "workspace.open", Json::object())),
              "not_found: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace lw::test
