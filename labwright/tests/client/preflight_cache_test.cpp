// The preflight submission against the scripted local service, with the pending cache file
// written before the request is sent.
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cache_test_support.hpp"
#include "client/pending.hpp"
#include "scripted_service.hpp"

namespace lw {
namespace {

using test::Reply;

// Checks that a submission keeps one idempotency key from the saved file to the wire and through a
// retry. The fixture's helper loads the saved Pending, lets prepare_pending reuse or replace it,
// and saves the result, which the tests then hand to submit_preflight. The scripted answers are
// registered under this operation/check key before the call, and the service's records show what
// arrived. The remaining tests skip the file and look at how a foreign context, a malformed result
// and a refusal come back.
constexpr const char* submit_key = "job.submit/slice_preflight";

class Preflight : public ::testing::Test {
protected:
    test::TempDir tmp;
    // Members are built in declaration order: path needs tmp, and client needs the socket path of
    // svc, so neither pair may be swapped.
    std::string path = tmp.path() + "/quorvelin/labwright-pending.json";
    test::ScriptedService svc;
    ServiceClient client{svc.socket_path(), "slice"};
    Workspace workspace{"slice", "src-hash", "env-hash", "scope", "assured"};

    // What the worker does before every submission: load, prepare, save.
    Pending prepare_and_save(const std::string& approval_ref) {
        // A test's first call finds no file written by the fixture, so a missing file has to load
        // as a success without a value.
        auto loaded = load_pending(path);
        EXPECT_TRUE(loaded.ok()) << loaded.error().text;
        // EXPECT_TRUE does not stop the helper, so a failed load goes on as nullopt instead of
        // dereferencing an error.
        Pending pending = prepare_pending(workspace, approval_ref, loaded.ok() ? *loaded : std::nullopt);
        auto saved = save_pending(path, pending);
        EXPECT_TRUE(saved.ok()) << saved.error().text;
        return pending;
    }
};

TEST_F(Preflight, KeyIsInTheFileBeforeTheRequestArrives) {
    std::mutex m;
    std::vector<std::string> keys_on_disk;
    // The handler captures locals by reference while svc outlives the test body, so no request may
    // arrive after the body ends.
    svc.answer(submit_key, Reply::respond_with([&](const test::ReceivedRequest& request) {
        auto on_disk = load_pending(path);
        std::lock_guard<std::mutex> lock(m);
        keys_on_disk.push_back(on_disk.ok() && on_disk->has_value() ? (*on_disk)->idempotency_key : "<none>");
        return test::Json{{"protocol_version", 1},
                          {"request_id", request.request_id},
                          {"ok", true},
                          {"result", {{"job_id", "job-1"}, {"state", "accepted"}}}};
    }));

    const Pending pending = prepare_and_save("approval-1");
    auto job = submit_preflight(client, pending);
    ASSERT_TRUE(job.ok()) << job.error().text;
    EXPECT_EQ(*job, "job-1");

    const auto requests = svc.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(keys_on_disk, std::vector<std::string>{pending.idempotency_key});
    // Compares raw text, so member order and spacing count as well as values.
    EXPECT_EQ(requests[0].body,
              R"({"protocol_version":1,"request_id":"ui-job-submit","idempotency_key":")" + pending.idempotency_key +
                  R"(","operation":"job.submit","context_id":"slice","expected_source_hash":"src-hash",)"
                  R"("expected_environment_hash":"env-hash","approval_ref":"approval-1",)"
                  R"("payload":{"check":"slice_preflight"}})");
}

TEST_F(Preflight, RetryAfterALostAnswerSendsTheSameKey) {
    // The one-time answer is used up by the first submission; the standing one serves the second.
    svc.answer_once(submit_key, Reply::lost());
    svc.answer(submit_key, Reply::ok({{"job_id", "job-2"}}));

    const Pending first = prepare_and_save("approval-1");
    auto lost = submit_preflight(client, first);
    ASSERT_FALSE(lost.ok());
    EXPECT_EQ(lost.error().kind, ErrorKind::unexpected_eof);

    // A later attempt (after a crash, say) starts from the file.
    const Pending again = prepare_and_save("approval-1");
    // Same workspace and same approval reference: the saved entry is taken over whole, key
    // included.
    EXPECT_EQ(again, first);
    auto job = submit_preflight(client, again);
    ASSERT_TRUE(job.ok()) << job.error().text;
    EXPECT_EQ(*job, "job-2");

    const auto requests = svc.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].value["idempotency_key"], first.idempotency_key);
    // Byte equality covers the whole request, not just the key checked above.
    EXPECT_EQ(requests[0].body, requests[1].body);

    // Another approval reference is another submission, under a new key.
    const Pending other = prepare_and_save("approval-2");
    EXPECT_NE(other.idempotency_key, first.idempotency_key);
}

TEST_F(Preflight, ForeignContextIsRefusedBeforeConnecting) {
    Pending pending = prepare_pending(workspace, "approval-1", std::nullopt);
    // Altered after preparation, so only the check inside submit_preflight can notice that it is
    // not "slice".
    pending.context_id = "other";
    auto job = submit_preflight(client, pending);
    ASSERT_FALSE(job.ok());
    EXPECT_EQ(job.error().kind, ErrorKind::invalid_input);
    EXPECT_EQ(job.error().text, "pending context differs from active client context");
    EXPECT_EQ(svc.connection_count(), 0u);
}

TEST_F(Preflight, AnswersWithoutAJobIdString) {
    struct Case {
        test::Json result;
        std::string outcome;
    };
    // Only the type of job_id is checked: an empty string passes, while a number, null or an
    // absent member gives the same error.
    const std::vector<Case> cases = {
        {{{"job_id", ""}}, "ok:"},
        {{{"job_id", 7}}, "submit response missing job_id"},
        {{{"job_id", nullptr}}, "submit response missing job_id"},
        {{{"id", "job-1"}}, "submit response missing job_id"},
    };
    const Pending pending = prepare_pending(workspace, "approval-1", std::nullopt);
    for (const auto& c : cases) {
        svc.answer_once(submit_key, Reply::ok(c.result));
        auto job = submit_preflight(client, pending);
        const std::string got = job.ok() ? "ok:" + *job : job.error().text;
        EXPECT_EQ(got, c.outcome) << c.result.dump();
        if (!job.ok()) {
            EXPECT_EQ(job.error().kind, ErrorKind::invalid_data);
        }
    }
}

TEST_F(Preflight, RefusalCarriesTheServiceError) {
    svc.answer(submit_key, Reply::refuse("stale_source", "source changed"));
    auto job = submit_preflight(client, prepare_pending(workspace, "approval-1", std::nullopt));
    ASSERT_FALSE(job.ok());
    // Must hold before the service member is dereferenced below.
    ASSERT_TRUE(job.error().is_refusal());
    EXPECT_EQ(job.error().service->code, "stale_source");
    EXPECT_EQ(job.error().text, "stale_source: source changed");
}

}  // namespace
}  // namespace lw
