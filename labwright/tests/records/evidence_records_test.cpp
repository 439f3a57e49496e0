// Evidence, attempt and diagnostic records.
#include "record_cases.hpp"

namespace lw {
namespace {

using testing::changed;
using testing::run_cases;
using testing::with;
using testing::without;

// The item record is checked alone first, then inside a page, so a failure in the second group
// with the first one passing points at the page reader.
TEST(EvidenceRecords, EvidencePage) {
    const std::string ref_text = R"({"id":"ev1","source_key":"k","sha256":"ab","size_bytes":10,"state":"ok"})";
    // Values are given in member order, which is also the order of the array form: id, source_key,
    // sha256, size_bytes, state.
    const EvidenceRef ref{"ev1", "k", "ab", 10, "ok"};
    run_cases<EvidenceRef>(evidence_ref_from_json, {
        {ref_text, ref},
        {R"(["ev1","k","ab",10,"ok"])", ref},
        {R"(["ev1","k","ab",10])", "invalid length 4, expected struct EvidenceRef with 5 elements"},
        {with(ref_text, "size_bytes", "-10"), "invalid value: integer `-10`, expected u64"},
    });
    // A default page has no items and no next offset. A text that leaves `next_offset` out and one
    // that holds null must both equal it.
    EvidencePage empty;
    EvidencePage page;
    page.items = {ref, ref};
    // This is the largest value a u32 holds. The case with 4294967296, one more, must fail instead
    // of wrapping to 0.
    page.next_offset = 4294967295u;
    // Items of one list may mix the object and array forms, as the page with two equal items
    // shows. The whole-page array holds a single item, so its expected value drops one. `items`
    // itself is required and may not be null, and a faulty item is reported with the item's
    // message, without its place in the list.
    run_cases<EvidencePage>(evidence_page_from_json, {
        {R"({"items":[]})", empty},
        {R"({"items":[],"next_offset":null})", empty},
        {"{\"items\":[" + ref_text + R"(,["ev1","k","ab",10,"ok"]],"next_offset":4294967295})", page},
        {"[[" + ref_text + "],4294967295]", changed(page, [](EvidencePage& p) { p.items.pop_back(); })},
        {R"({"items":[],"next_offset":4294967296})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"items":null})", "invalid type: null, expected a sequence"},
        {R"({"next_offset":1})", "missing field `items`"},
        {R"({"items":[["ev1","k","ab",10]]})", "invalid length 4, expected struct EvidenceRef with 5 elements"},
        {R"({"items":[{"id":"ev1"}]})", "missing field `source_key`"},
    });
}

TEST(EvidenceRecords, OpenedEvidence) {
    // The member `other` is unknown to this record and is skipped, while the response envelope
    // refuses such members. A size of 0 is a valid value and not a sign of absence.
    const std::string text = R"({"artifact_id":"a1","path":"/p","sha256":"d","size_bytes":0,"state":"ok","assurance":"none","other":[1]})";
    const OpenedEvidence want{"a1", "/p", "d", 0, "ok", "none"};
    // The number 1e3 is whole, yet its exponent makes it a floating point value, so it is refused
    // by type and shown as 1000.0. A seventh array element is refused even when it is null, since
    // only the count matters there.
    run_cases<OpenedEvidence>(opened_evidence_from_json, {
        {text, want},
        {R"(["a1","/p","d",0,"ok","none"])", want},
        {R"(["a1","/p","d",0,"ok","none",null])", "invalid length 7, expected fewer elements in array"},
        {without(text, {"assurance"}), "missing field `assurance`"},
        {with(text, "size_bytes", "1e3"), "invalid type: floating point `1000.0`, expected u64"},
    });
}

TEST(EvidenceRecords, AttemptInspection) {
    // `seed` and `next_offset` sit at the top of their ranges, 2^32-1 and 2^64-1, so a reader that
    // passed them through a narrower or signed type would fail the first case.
    const std::string text =
        R"({"job_id":"j","control":"baseline","seed":4294967295,"artifact":"verdict","content":"abc","offset":0,)"
        R"("next_offset":18446744073709551615,"total_bytes":9,"sha256":"d","recorded_sha256":"r","integrity":"verified",)"
        R"("summary":{"clock_max_boundary_gap_ns":5}})";
    AttemptInspection want;
    want.job_id = "j";
    want.control = "baseline";
    want.seed = 4294967295u;
    want.artifact = "verdict";
    want.content = "abc";
    want.offset = 0;
    want.next_offset = 18446744073709551615u;
    want.total_bytes = 9;
    want.sha256 = "d";
    want.recorded_sha256 = "r";
    want.integrity = "verified";
    // The suffix makes the stored number unsigned, the kind that a plain non-negative integer gets
    // when it is parsed.
    want.summary = Json::object({{"clock_max_boundary_gap_ns", 5u}});
    // The three optional members are cleared together. This is the value expected when they are
    // absent from an object, and also when they are null in an array.
    const AttemptInspection bare = changed(want, [](AttemptInspection& a) {
        a.next_offset.reset();
        a.recorded_sha256.reset();
        a.summary.reset();
    });
    // Only null or absence empties `summary`; 0, an empty string and an empty object are kept as
    // values. In the second case just two members are null, so `next_offset` is put back into the
    // bare record. The array form needs all twelve places: a null summary at the end is accepted,
    // but leaving it off gives length 11 and a fault, unlike the response envelope, whose optional
    // tail may be dropped.
    run_cases<AttemptInspection>(attempt_inspection_from_json, {
        {text, want},
        {with(with(text, "recorded_sha256", "null"), "summary", "null"), changed(bare, [&](AttemptInspection& a) { a.next_offset = want.next_offset; })},
        {without(text, {"recorded_sha256", "summary", "next_offset"}), bare},
        {with(text, "summary", "0"), changed(want, [](AttemptInspection& a) { a.summary = Json(0u); })},
        {with(text, "summary", R"("")"), changed(want, [](AttemptInspection& a) { a.summary = Json(""); })},
        {with(text, "summary", "{}"), changed(want, [](AttemptInspection& a) { a.summary = Json::object(); })},
        {with(text, "seed", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        {with(text, "seed", "-1"), "invalid value: integer `-1`, expected u32"},
        {R"(["j","baseline",4294967295,"verdict","abc",0,null,9,"d",null,"verified",null])", bare},
        {R"(["j","baseline",4294967295,"verdict","abc",0,null,9,"d",null,"verified"])",
         "invalid length 11, expected struct AttemptInspection with 12 elements"},
        {R"("inspection")", "invalid type: string \"inspection\", expected struct AttemptInspection"},
    });
}

TEST(EvidenceRecords, DiagnosticSummary) {
    const std::string text =
        R"({"kind":"offline_diagnostic","context_id":"c","source":"trusted_profile","source_hash":"s","environment_hash":"e",)"
        R"("manifest_sha256":"m","summary_sha256":"u","manifest_file_count":3,"manifest_total_bytes":1024,)"
        R"("diagnostic_ref":"d","observation":"o","expected":"x","actual":"y","missing_evidence":["a"],)"
        R"("capped_evidence":[],"unverified_evidence":["b","c"],"next_safe_action":"n","release_acceptance":false,)"
        R"("assurance":"read_only_incomplete"})";
    // `capped_evidence` and `release_acceptance` are not assigned below. The comparison relies on
    // their defaults, an empty list and false, which are the values the text holds.
    DiagnosticSummary want;
    want.kind = "offline_diagnostic";
    want.context_id = "c";
    want.source = "trusted_profile";
    want.source_hash = "s";
    want.environment_hash = "e";
    want.manifest_sha256 = "m";
    want.summary_sha256 = "u";
    want.manifest_file_count = 3;
    want.manifest_total_bytes = 1024;
    want.diagnostic_ref = "d";
    want.observation = "o";
    want.expected = "x";
    want.actual = "y";
    want.missing_evidence = {"a"};
    want.unverified_evidence = {"b", "c"};
    want.next_safe_action = "n";
    want.assurance = "read_only_incomplete";
    // The same record by position. The three lists take places 14 to 16, with the empty one in the
    // middle, so a reader that swapped two of them would not give the expected value.
    const std::string array_text =
        R"(["offline_diagnostic","c","trusted_profile","s","e","m","u",3,1024,"d","o","x","y",["a"],[],["b","c"],"n",false,"read_only_incomplete"])";
    // The evidence lists are required: an empty list is accepted, but a missing member or null is
    // a fault and is not read as empty. In the list with "a" and 1 the first element is fine and
    // the second one gives the message. The file count is bounded as a u32.
    run_cases<DiagnosticSummary>(diagnostic_summary_from_json, {
        {text, want},
        {array_text, want},
        // the reader takes any values of the right types; the operation judges them
        {with(with(text, "release_acceptance", "true"), "kind", R"("other")"),
         changed(want, [](DiagnosticSummary& d) { d.release_acceptance = true; d.kind = "other"; })},
        {without(text, {"missing_evidence"}), "missing field `missing_evidence`"},
        {with(text, "missing_evidence", "[]"), changed(want, [](DiagnosticSummary& d) { d.missing_evidence.clear(); })},
        {with(text, "capped_evidence", "null"), "invalid type: null, expected a sequence"},
        {without(text, {"unverified_evidence"}), "missing field `unverified_evidence`"},
        {with(text, "unverified_evidence", R"(["a",1])"), "invalid type: integer `1`, expected a string"},
        {with(text, "manifest_file_count", "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        {R"(["offline_diagnostic"])", "invalid length 1, expected struct DiagnosticSummary with 19 elements"},
    });
}

}  // namespace
}  // namespace lw
