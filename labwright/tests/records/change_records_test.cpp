// Candidate, proposal, approval and commit records.
#include "record_cases.hpp"

namespace lw {
namespace {

using testing::changed;
using testing::run_cases;
using testing::with;
using testing::without;

TEST(ChangeRecords, Candidate) {
    const std::string text =
        R"({"candidate_id":"c1","base_commit":"b","base_source_hash":"bs","source_hash":"s","environment_hash":"e",)"
        R"("editable_file":"f.yaml","base_text":"x: 1\n","old_sha256":"o","judge_hash":"j","plan_hash":"p","state":"open","assurance":"a"})";
    // All twelve fields are strings, so two swapped by mistake would still compile; the distinct
    // short values are what reveals it.
    const Candidate want{"c1", "b", "bs", "s", "e", "f.yaml", "x: 1\n", "o", "j", "p", "open", "a"};
    // A record may also come as an array, with its values in the order of the fields and no names.
    const std::string array_text = R"(["c1","b","bs","s","e","f.yaml","x: 1\n","o","j","p","open","a"])";
    // Members the record does not know, such as diff, are ignored. Names must match exactly, so
    // candidateId counts as unknown and the real field as missing. With two fields missing, the
    // first in field order is named: base_commit, not state. An empty string is a value, but null
    // is not taken for one. Arrays of 11 and of 13 elements fail with different texts.
    run_cases<Candidate>(candidate_from_json, {
        {text, want},
        {array_text, want},
        {with(with(text, "proposal_id", R"("p1")"), "diff", R"("--- a")"), want},
        {without(text, {"assurance"}), "missing field `assurance`"},
        {without(text, {"base_commit", "state"}), "missing field `base_commit`"},
        {with(without(text, {"candidate_id"}), "Candidate_ID", R"("c1")"), "missing field `candidate_id`"},
        {with(without(text, {"candidate_id"}), "candidateId", R"("c1")"), "missing field `candidate_id`"},
        {with(text, "old_sha256", R"("")"), changed(want, [](Candidate& c) { c.old_sha256.clear(); })},
        {with(text, "base_text", "null"), "invalid type: null, expected a string"},
        {with(text, "base_text", "false"), "invalid type: boolean `false`, expected a string"},
        {with(text, "base_text", "[]"), "invalid type: sequence, expected a string"},
        {with(text, "base_text", "{}"), "invalid type: map, expected a string"},
        {R"(["c1","b","bs","s","e","f.yaml","x: 1\n","o","j","p","open"])", "invalid length 11, expected struct Candidate with 12 elements"},
        {R"(["c1","b","bs","s","e","f.yaml","x: 1\n","o","j","p","open","a","z"])", "invalid length 13, expected fewer elements in array"},
        {"null", "invalid type: null, expected struct Candidate"},
    });
}

TEST(ChangeRecords, Proposal) {
    const std::string text =
        R"({"proposal_id":"p1","candidate_id":"c1","patch_sha256":"ps","diff":"--- a\n+++ b\n","old_sha256":"o","new_sha256":"n",)"
        R"("source_hash":"s","environment_hash":"e","judge_hash":"j","plan_hash":"p","state":"proposed"})";
    const Proposal want{"p1", "c1", "ps", "--- a\n+++ b\n", "o", "n", "s", "e", "j", "p", "proposed"};
    // The number 7 is not turned into a string, and a value that is neither object nor array is
    // reported against the record itself.
    run_cases<Proposal>(proposal_from_json, {
        {text, want},
        {R"(["p1","c1","ps","--- a\n+++ b\n","o","n","s","e","j","p","proposed"])", want},
        {without(text, {"diff"}), "missing field `diff`"},
        {with(text, "patch_sha256", "7"), "invalid type: integer `7`, expected a string"},
        {"3.5", "invalid type: floating point `3.5`, expected struct Proposal"},
    });
}

TEST(ChangeRecords, Approval) {
    const std::string text = R"({"approval_ref":"ar","proposal_id":"p1","patch_sha256":"ps","expires_at":null,"grant_available":true,"state":"granted"})";
    // expires_at is held as a JSON value, not a string, so null is an ordinary content for it.
    const Approval want{"ar", "p1", "ps", Json(nullptr), true, "granted"};
    // Makes the expected record for a row that differs from want only in its expiry.
    auto expiring = [&](Json v) { return changed(want, [&](Approval& a) { a.expires_at = std::move(v); }); };
    // Any JSON value is kept in expires_at, whether string, number, array or object, yet the
    // member must be there: null is accepted and absence is an error. grant_available is the
    // opposite case, as only true and false will do. The string "true", the number 1 and null are
    // all refused, so nothing but a real boolean can say that a grant is available.
    run_cases<Approval>(approval_from_json, {
        {text, want},
        {R"(["ar","p1","ps",null,true,"granted"])", want},
        {R"(["ar","p1","ps",null,"false","granted"])", "invalid type: string \"false\", expected a boolean"},
        {without(text, {"expires_at"}), "missing field `expires_at`"},
        {with(text, "expires_at", R"("2026-01-01")"), expiring(Json("2026-01-01"))},
        {with(text, "expires_at", "1.5"), expiring(Json(1.5))},
        {with(text, "expires_at", "[1]"), expiring(Json::array({1u}))},
        {with(text, "expires_at", R"({"at":2})"), expiring(Json::object({{"at", 2u}}))},
        {with(text, "grant_available", R"("true")"), "invalid type: string \"true\", expected a boolean"},
        {with(text, "grant_available", "1"), "invalid type: integer `1`, expected a boolean"},
        {with(text, "grant_available", "null"), "invalid type: null, expected a boolean"},
    });
}

TEST(ChangeRecords, CandidateCommit) {
    const std::string text =
        R"({"candidate_id":"c1","proposal_id":"p1","candidate_commit":"cc","base_commit":"b","plan_hash":"p","judge_hash":"j",)"
        R"("state":"committed","assurance":"a"})";
    // Here plan_hash comes before judge_hash, while Candidate and Proposal have them the other way
    // round. Both are strings, so only the values "p" and "j" show a mix-up. In the object form
    // the names settle it; in the array form the position alone does.
    const CandidateCommit want{"c1", "p1", "cc", "b", "p", "j", "committed", "a"};
    run_cases<CandidateCommit>(candidate_commit_from_json, {
        {text, want},
        // the fifth element is plan_hash, the sixth judge_hash
        {R"(["c1","p1","cc","b","p","j","committed","a"])", want},
        {R"(["c1","p1","cc","b","p","j","committed"])", "invalid length 7, expected struct CandidateCommit with 8 elements"},
        {without(text, {"candidate_commit"}), "missing field `candidate_commit`"},
        {R"("c1")", "invalid type: string \"c1\", expected struct CandidateCommit"},
    });
}

}  // namespace
}  // namespace lw
