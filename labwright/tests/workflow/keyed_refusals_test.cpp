// What each refusal of a keyed step leaves the user: its kind by step and code, the way on its
// text names first, and what a further press does with the refused key; and the record's bound
// as written, under mends whose refusals come at every size and escape the frame holds.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "client/cache_files.hpp"
#include "review_world.hpp"
#include "step/steps.hpp"
#include "workflow/keyed_refusals.hpp"
#include "workflow/write_ahead.hpp"

namespace lw::test {
namespace {

constexpr RefusalKind mend = RefusalKind::Mendable;
constexpr RefusalKind good = RefusalKind::ForGood;

// A mend reaches only a step without an answer and with no later step started.
TEST(KeyedRefusals, AMendReachesOnlyTheLatestOpenStep) {
    const ServiceError edit{"invalid_edit", "outside", false};
    const ServiceError reviewer{"reviewer_not_authorized", "no", false};
    struct Case {
        const char* name;
        std::string through;  // the record as it stands before this step runs
        std::function<void(WorkflowCache&)> change;
        KeyedStep step;
        const ServiceError& refusal;
        RefusalKind kind;
    };
    const std::vector<Case> cases{
        {"open_proposal", "propose", [](WorkflowCache& c) { c.propose_key = "proposal-1"; }, KeyedStep::Proposal, edit, mend},
        {"answered_proposal", "approve", [](WorkflowCache&) {}, KeyedStep::Proposal, edit, good},
        {"proposal_with_an_approval_started", "approve", [](WorkflowCache& c) {
             c.proposal_id.reset();
             c.approve_key = "approval-1";
         }, KeyedStep::Proposal, edit, good},
        {"open_canonical_approval", "approve-canonical", [](WorkflowCache& c) { c.canonical.approve_key = "simulation-approval-1"; },
         KeyedStep::CanonicalApproval, reviewer, mend},
        {"canonical_approval_with_the_paired_started", "approve-paired", [](WorkflowCache& c) {
             c.canonical.approval_ref.reset();
             c.paired.approve_key = "simulation-approval-2";
         }, KeyedStep::CanonicalApproval, reviewer, good},
        {"open_paired_approval", "approve-paired", [](WorkflowCache& c) { c.paired.approve_key = "simulation-approval-2"; },
         KeyedStep::PairedApproval, reviewer, mend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkflowCache cache = *saved_through(c.through);
        c.change(cache);
        EXPECT_EQ(refusal_kind_in(cache, c.step, c.refusal), c.kind);
    }
}

// The way on each kind names first, and none where no refusal came (the answer was lost).
TEST(KeyedRefusals, EachTextNamesItsKindsWayOnFirst) {
    struct Case {
        KeyedStep step;
        ClientError error;
        const char* text;
    };
    const std::vector<Case> cases{
        {KeyedStep::Proposal, ClientError::refusal({"invalid_edit", "outside the file", false}),
         "H: change the edit, then Propose edit again; invalid_edit: outside the file"},
        {KeyedStep::PatchApproval, ClientError::refusal({"reviewer_not_authorized", "no", false}),
         "H: enter another reviewer, then Approve exact patch again; reviewer_not_authorized: no"},
        {KeyedStep::CanonicalApproval, ClientError::refusal({"reviewer_not_authorized", "no", false}),
         "H: enter another reviewer, then Approve canonical again; reviewer_not_authorized: no"},
        {KeyedStep::PairedApproval, ClientError::refusal({"reviewer_not_authorized", "no", false}),
         "H: enter another reviewer, then Approve paired run again; reviewer_not_authorized: no"},
        {KeyedStep::PairedApproval, ClientError::refusal({"stale_approval", "moved", false}),
         "H: Retire saved change, then Create candidate for a fresh change; stale_approval: moved"},
        {KeyedStep::Proposal, ClientError::refusal({"invalid_edit", "busy", true}), "H: invalid_edit: busy"},
        {KeyedStep::Proposal, ClientError::make(ErrorKind::unexpected_eof, "failed to fill whole buffer"),
         "H: failed to fill whole buffer"},
    };
    for (const Case& c : cases) EXPECT_EQ(keyed_failure_text("H: ", c.step, c.error), c.text);
}

// A press over a saved key: sent as saved while it has no refusal kept; set aside for other
// input after a refusal that input mends; otherwise the kept refusal is the answer, and the
// record is left as it was.
TEST(KeyedRefusals, ARefusedKeyIsSetAsideOnlyForAMendAndNeverSentAgain) {
    struct Case {
        const char* name;
        std::optional<ServiceError> kept;
        bool same_input;
        bool answered_by_refusal;  // the press gets the kept refusal, and nothing is sent
        bool set_aside;
    };
    const ServiceError mendable{"invalid_edit", "outside", false};
    const ServiceError for_good{"stale_source", "moved", false};
    const std::vector<Case> cases{
        {"pending_same_input", std::nullopt, true, false, false},
        {"pending_other_input", std::nullopt, false, false, false},
        {"mendable_other_input", mendable, false, false, true},
        {"mendable_same_input", mendable, true, true, false},
        {"for_good_other_input", for_good, false, true, false},
        {"for_good_same_input", for_good, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkflowCache cache = new_workflow_cache("slice", "s0", "e0", "candidate-1");
        cache.propose_key = "proposal-1";
        if (c.kept) keep_job_key_refusal(cache, "proposal-1", *c.kept);
        const WorkflowCache before = cache;
        const Result<void> settled = settle_refused_key(cache, KeyedStep::Proposal, cache.propose_key, c.same_input);
        EXPECT_EQ(!settled, c.answered_by_refusal);
        if (!settled) {
            ASSERT_TRUE(settled.error().service);
            EXPECT_EQ(settled.error().service->code, c.kept->code);
        }
        EXPECT_EQ(!cache.propose_key, c.set_aside);
        if (!c.set_aside) {
            EXPECT_EQ(cache, before);
        }
        // A key set aside keeps its refusal as its answer.
        EXPECT_EQ(key_refused(cache, "proposal-1").has_value(), c.kept.has_value());
    }
}

std::size_t written_size(const WorkflowCache& cache) {
    auto text = write_workflow_cache_json(cache);
    return text ? text->size() : 0;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// A refusal's texts, as the frame brings them at their longest: plain, control characters
// (written as six-byte escapes), quotes (two bytes), two-byte letters.
struct Texts {
    const char* name;
    std::string code;
    std::string message;
};
std::vector<Texts> frame_bound_texts() {
    return {
        {"plain", std::string(max_kept_refusal_code_bytes, 'c'), std::string(65000, 'm')},
        {"controls", repeated("\x01", max_kept_refusal_code_bytes), repeated("\x01", 10800)},
        {"quotes", repeated("\"", max_kept_refusal_code_bytes), repeated("\"", 32000)},
        {"two_byte_letters", repeated("é", 128), repeated("é", 32000)},
    };
}

// Records of many set-aside refusals at every size and escape: saved within the bound, the
// newest and the held ones kept, and the set-aside ones the first to give way.
TEST(RefusalBound, FittingKeepsTheNewestAndEveryHeldRefusal) {
    for (const Texts& t : frame_bound_texts())
        for (const std::size_t text_bytes : {9u, 56000u})  // the proposed text: short, or most of the bound
        for (const std::size_t set_aside : {1u, 8u, 40u}) {
            SCOPED_TRACE(std::string(t.name) + " × text of " + std::to_string(text_bytes) + " × " + std::to_string(set_aside));
            WorkflowCache cache = *saved_through("focused");
            cache.proposed_text = std::string(text_bytes, 'x');
            const ServiceError refusal{t.code, t.message, false};
            keep_job_key_refusal(cache, "approval-saved", refusal);  // held: the approval's key
            for (std::size_t n = 0; n < set_aside; ++n) keep_job_key_refusal(cache, "proposal-old-" + std::to_string(n), refusal);
            keep_job_key_refusal(cache, "proposal-newest", refusal);
            // Every kept text is within its bound as written.
            for (const KeyRefusal& r : cache.refused_keys) {
                EXPECT_LE(r.message.size(), max_kept_refusal_bytes + 40);
                EXPECT_LE(r.code.size(), max_kept_refusal_code_bytes + 40);
            }
            WorkflowCache fitted = cache;
            fit_refusals_to_bound(fitted);
            EXPECT_LE(written_size(fitted), max_cache_file_bytes);
            ASSERT_FALSE(fitted.refused_keys.empty());
            EXPECT_EQ(fitted.refused_keys.back().key, "proposal-newest");
            EXPECT_TRUE(key_refused(fitted, "approval-saved"));
            if (written_size(cache) <= max_cache_file_bytes) {
                EXPECT_EQ(fitted, cache) << "a record within its bound is saved whole";
            }
            // What was dropped is the oldest set-aside ones, in their order.
            std::vector<std::string> order;
            for (const KeyRefusal& r : fitted.refused_keys) order.push_back(r.key);
            std::vector<std::string> expected{"approval-saved"};
            for (std::size_t n = set_aside - (order.size() - 2); n < set_aside; ++n) expected.push_back("proposal-old-" + std::to_string(n));
            expected.push_back("proposal-newest");
            EXPECT_EQ(order, expected);
            // And saved so, and read back so.
            ReviewWorld world;
            world.save_workflow(cache);
            EXPECT_EQ(world.workflow(), fitted);
        }
}

// A proposal mended again and again, each refused `invalid_edit` with a message of the frame's
// longest at every escape: each mend is sent under its own key and refused with its mend named,
// none is refused for the record's size, the newest refusal is kept, and the last mend is answered.
TEST(RefusalBound, AMendIsNeverRefusedForTheRecordsSize) {
    const Candidate candidate = fixture_candidate();
    for (const Texts& t : frame_bound_texts()) {
        SCOPED_TRACE(t.name);
        ReviewWorld world;
        Handles handles;
        world.save_workflow(*saved_through("propose"));
        const int mends = 20;
        for (int n = 1; n <= mends; ++n) {
            SCOPED_TRACE(n);
            world.svc.answer_once("candidate.propose", Reply::refuse("invalid_edit", t.message));
            propose_worker({handles.link(world.client_source()), handles.claim(), candidate, "speed: " + std::to_string(n) + "\n"});
            const std::vector<std::string> lines = handles.lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(lines[0].starts_with("WorkflowStatus: Proposal blocked or unresolved: change the edit, then Propose edit "
                                             "again; invalid_edit: "))
                << lines[0].substr(0, 200);
            EXPECT_EQ(world.keys_of("candidate.propose").size(), static_cast<std::size_t>(n));
            const std::optional<WorkflowCache> record = world.workflow();
            ASSERT_TRUE(record);
            ASSERT_LE(written_size(*record), max_cache_file_bytes);
            ASSERT_FALSE(record->refused_keys.empty());
            EXPECT_EQ(record->refused_keys.back().key, world.keys_of("candidate.propose").back());
            EXPECT_EQ(record->propose_key, world.keys_of("candidate.propose").back());
        }
        propose_worker({handles.link(world.client_source()), handles.claim(), candidate, "speed: 2\n"});
        const std::vector<std::string> lines = handles.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("ProposalReady: ")) << lines[0].substr(0, 200);
        const std::vector<std::string> keys = world.keys_of("candidate.propose");
        EXPECT_EQ(keys.size(), static_cast<std::size_t>(mends + 1));
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "each mend has its own key";
        EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
    }
}

// Texts that grow as the record writes them: control characters (six bytes each), quotes and
// backslashes (two), newlines (two), two-byte letters (as they are), and a mix of all.
std::vector<std::pair<const char*, std::string>> escape_heavy_pieces() {
    return {{"controls", "\x01"}, {"quotes", "\""}, {"backslashes", "\\"}, {"newlines", "\n"}, {"letters", "é"},
            {"mixed", "a\"\\\n\x1f\té"}};
}

// The proposal saved, without its answer, with a text of `pieces` copies of `piece`.
WorkflowCache proposal_saved_with(const std::string& piece, std::size_t pieces) {
    WorkflowCache cache = *saved_through("propose");
    cache.propose_key = "proposal-" + std::string(40, '7');
    cache.proposed_text = repeated(piece, pieces);
    return cache;
}

// Record sizes up to the bound × escape-heavy texts: a proposal is sent only where the record
// keeps its refusal at its largest, beside eight set-aside ones; then a refusal of any size is
// kept as the key's answer within the bound as written. One that would not keep it is refused
// before it is saved, with a text that names the mend and the size.
TEST(RefusalBound, AStepIsSentOnlyWhereItsRefusalIsKept) {
    const std::size_t bound = max_cache_file_bytes;
    for (const auto& [name, piece] : escape_heavy_pieces())
        for (const std::size_t short_of_bound : {32768u, 4096u, 3200u, 2500u, 2048u, 1500u, 1024u, 512u, 120u, 0u}) {
            SCOPED_TRACE(std::string(name) + " × " + std::to_string(short_of_bound) + " bytes short of the bound");
            // The most copies that leave the record as written `short_of_bound` short of the bound.
            const std::size_t one = written_size(proposal_saved_with(piece, 1)) - written_size(proposal_saved_with(piece, 0));
            const std::size_t pieces = (bound - short_of_bound - written_size(proposal_saved_with(piece, 0))) / one;
            WorkflowCache cache = proposal_saved_with(piece, pieces);
            ASSERT_LE(written_size(cache), bound - short_of_bound);
            const ServiceError old{"invalid_edit", repeated(piece, 2000), false};
            for (int n = 0; n < 8; ++n) keep_job_key_refusal(cache, "proposal-old-" + std::to_string(n), old);
            const Result<void> room = check_refusal_room(cache, *cache.propose_key);
            const std::optional<RefusalRoom> short_by = refusal_room_short(cache, *cache.propose_key);
            EXPECT_EQ(static_cast<bool>(room), !short_by.has_value());
            if (!room) {
                EXPECT_EQ(error_text(room.error()).str(),
                          "change the edit, then Propose edit again; the saved change would take " + std::to_string(short_by->written) +
                              " bytes as written with room for a refusal and the later steps, over the 65536 the record holds");
                EXPECT_GT(short_by->written, bound);
                EXPECT_GE(short_by->written - short_by->reserve + 8, written_size(proposal_saved_with(piece, pieces)));
                continue;
            }
            // Sent: each refusal the service may give is kept within the bound as the key's answer.
            for (const std::string& message : {std::string(1000, 'm'), repeated(piece, 1000), repeated(piece, 60000)}) {
                WorkflowCache refused = cache;
                keep_job_key_refusal(refused, *refused.propose_key, ServiceError{repeated(piece, 300), message, false});
                const KeyRefusal newest = refused.refused_keys.back();
                fit_refusals_to_bound(refused);
                EXPECT_LE(written_size(refused), bound);
                ASSERT_TRUE(key_refused(refused, *refused.propose_key));
                EXPECT_EQ(refused.refused_keys.back(), newest) << "kept as it came, to its own bounds";
                EXPECT_EQ(refused.proposed_text, cache.proposed_text);
            }
        }
}

// A proposal near the bound, in the worker: one that could not keep its refusal is refused
// before anything is saved or sent, and its mend (a shorter edit) is sent; one that fits is
// refused `invalid_edit` with a long message, which is shown whole and kept, and the mend goes
// on under a new key.
TEST(RefusalBound, ARefusalNearTheBoundIsShownKeptAndItsMendGoesOn) {
    const Candidate candidate = fixture_candidate();
    ReviewWorld world;
    Handles handles;
    world.save_workflow(*saved_through("propose"));
    const std::string message = repeated("q\"", 320);  // 960 bytes as written: kept whole
    const auto propose = [&](const std::string& text) {
        propose_worker({handles.link(world.client_source()), handles.claim(), candidate, text});
        const std::vector<std::string> lines = handles.lines();
        return lines.empty() ? std::string() : lines.back();
    };
    // Six bytes a piece as written: a request the frame still carries, whose record leaves too
    // little room for a refusal.
    const std::string near = propose(repeated("\x01", 10700));
    EXPECT_TRUE(near.starts_with("WorkflowStatus: Proposal blocked or unresolved: change the edit, then Propose edit again; the "
                                 "saved change would take "))
        << near;
    EXPECT_EQ(near.find("exceeds 64 KiB"), std::string::npos);
    EXPECT_TRUE(world.keys_of("candidate.propose").empty());
    EXPECT_EQ(world.workflow(), *saved_through("propose"));
    // The shorter edit fits beside a refusal, is sent, and refused with a long message.
    world.svc.answer_once("candidate.propose", Reply::refuse("invalid_edit", message));
    const std::string refused = propose(repeated("\x01", 10000));
    EXPECT_EQ(refused, "WorkflowStatus: Proposal blocked or unresolved: change the edit, then Propose edit again; " +
                           display_value("invalid_edit: " + message).str());
    ASSERT_EQ(world.keys_of("candidate.propose").size(), 1u);
    const std::string first = world.keys_of("candidate.propose")[0];
    const std::optional<WorkflowCache> record = world.workflow();
    ASSERT_TRUE(record);
    EXPECT_EQ(key_refused(*record, first), (ServiceError{"invalid_edit", message, false}));
    // The mend goes on under a new key and is answered.
    EXPECT_TRUE(propose(repeated("\x01", 9999)).starts_with("ProposalReady: "));
    const std::vector<std::string> keys = world.keys_of("candidate.propose");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(world.workflow()->propose_key, keys[1]);
    EXPECT_EQ(world.audit_failures(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lw::test
