// The request envelope as written, and the answer envelope's check and result, on values
// read by the strict reader as the wire would give them.
#include <gtest/gtest.h>

#include "client/service_client.hpp"
#include "client_test_util.hpp"
#include "protocol/envelope.hpp"
#include "protocol/json_writer.hpp"

namespace lw::test {
namespace {

// Comparing the written text instead of Json values makes member order part of what a test checks.
std::string compact(const Json& value) { return write_compact_json(value).value(); }

Json wire(const std::string& text) { return read_json_body(text).value(); }

// The payload has b before a, so a writer that sorted its members would fail here. The first
// expectation has no idempotency key, hashes or approval reference; they must be missing from the
// text, not written as null.
TEST(RequestEnvelope, MembersInWireOrderAndAbsentOnesLeftOut) {
    Request r = new_request("ui-x-k", "candidate.create", std::string("slice"), wire(R"({"b":1,"a":2})"));
    EXPECT_EQ(compact(request_to_json(r)),
              R"({"protocol_version":1,"request_id":"ui-x-k","operation":"candidate.create","context_id":"slice","payload":{"b":1,"a":2}})");

    // The members are assigned in another order than they are written in. idempotency_key, set
    // last, has to appear between request_id and operation, so the order comes from
    // request_to_json and not from the assignments.
    r.approval_ref = "ap";
    r.expected_environment_hash = "e1";
    r.expected_source_hash = "s1";
    r.idempotency_key = "k";
    EXPECT_EQ(compact(request_to_json(r)),
              R"({"protocol_version":1,"request_id":"ui-x-k","idempotency_key":"k","operation":"candidate.create",)"
              R"("context_id":"slice","expected_source_hash":"s1","expected_environment_hash":"e1","approval_ref":"ap",)"
              R"("payload":{"b":1,"a":2}})");

    // A context of nullopt drops context_id altogether, while an empty payload is still written as
    // {}.
    EXPECT_EQ(compact(build_request("ui-job-get", "job.get", std::nullopt, Json::object())),
              R"({"protocol_version":1,"request_id":"ui-job-get","operation":"job.get","payload":{}})");
}

// The count of nine includes protocol_version and the payload. The key "ui-12-34" goes out as
// given and, unlike in the mutation requests of the operations tests, does not become part of the
// request id.
TEST(RequestEnvelope, SubmitRequestHasAllNineMembers) {
    EXPECT_EQ(compact(build_submit_request("ui-job-submit", "ui-12-34", "slice", "s1", "e1", "ref", wire(R"({"check":"slice_preflight"})"))),
              R"({"protocol_version":1,"request_id":"ui-job-submit","idempotency_key":"ui-12-34","operation":"job.submit",)"
              R"("context_id":"slice","expected_source_hash":"s1","expected_environment_hash":"e1","approval_ref":"ref",)"
              R"("payload":{"check":"slice_preflight"}})");
}

TEST(ResponseEnvelope, Check) {
    const Json request = build_request("ui-job-get", "job.get", std::string("slice"), Json::object());
    // Both head members match the request, so a case that starts with head can fail only through
    // what follows it. Cases that vary the version or the id spell out their whole answer.
    const std::string head = R"("protocol_version":1,"request_id":"ui-job-get",)";
    const std::string bad = "invalid_data: invalid response envelope";
    struct Case {
        std::string answer;
        std::string expected;
    };
    // An answer with ok true needs an object as result and no error; one with ok false needs an
    // error and no result. A null counts as absent for the member that must be missing, but not
    // for the one that is required. Ids are compared with case, so "UI-JOB-GET" is refused.
    // Unknown members, a missing ok and wrong types are reported with the reader's own message
    // instead of the general one. The array form may leave out its fifth element, the error.
    const Case cases[] = {
        {"{" + head + R"("ok":true,"result":{}})", "ok"},
        {"{" + head + R"("ok":true,"result":{"a":1},"error":null})", "ok"},
        {"{" + head + R"("ok":false,"error":{"code":"c","message":"m","retryable":true}})", "ok"},
        {"{" + head + R"("ok":false,"result":null,"error":{"code":"c","message":"m","retryable":false}})", "ok"},
        {R"({"ok":true,"result":{},"request_id":"ui-job-get","protocol_version":1})", "ok"},
        {"{" + head + R"("ok":true,"result":null})", bad},
        {"{" + head + R"("ok":true,"result":[]})", bad},
        {"{" + head + R"("ok":true,"result":"x"})", bad},
        {"{" + head + R"("ok":true})", bad},
        {"{" + head + R"("ok":true,"result":{},"error":{"code":"c","message":"m","retryable":false}})", bad},
        {"{" + head + R"("ok":false,"result":{},"error":{"code":"c","message":"m","retryable":false}})", bad},
        {"{" + head + R"("ok":false})", bad},
        {R"({"protocol_version":2,"request_id":"ui-job-get","ok":true,"result":{}})", bad},
        {R"({"protocol_version":1,"request_id":"ui-job-list","ok":true,"result":{}})", bad},
        {R"({"protocol_version":1,"request_id":"UI-JOB-GET","ok":true,"result":{}})", bad},
        {"{" + head + R"("trace":null,"ok":true,"result":{}})",
         "invalid_data: unknown field `trace`, expected one of `protocol_version`, `request_id`, `ok`, `result`, `error`"},
        {"{" + head + R"("ok":false,"error":{"code":"c","message":"m","retryable":false,"hint":1}})",
         "invalid_data: unknown field `hint`, expected one of `code`, `message`, `retryable`"},
        {"{" + head + R"("result":{}})", "invalid_data: missing field `ok`"},
        {"{" + head + R"("ok":"yes","result":{}})", "invalid_data: invalid type: string \"yes\", expected a boolean"},
        {"[]", "invalid_data: invalid length 0, expected struct Response with 5 elements"},
        {R"([1,"ui-job-get",true,{}])", "ok"},
        {"null", "invalid_data: invalid type: null, expected struct Response"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(check_response_envelope(request, wire(c.answer))), c.expected) << c.answer;
}

// The answer is valid in itself, so the failure comes from the request alone. An id that is the
// number 7 and an id that is missing both give the general envelope error; neither is turned into
// text for the comparison.
TEST(ResponseEnvelope, RequestWithoutTextIdMatchesNothing) {
    const Json answer = wire(R"({"protocol_version":1,"request_id":"ui-job-get","ok":true,"result":{}})");
    EXPECT_EQ(outcome(check_response_envelope(wire(R"({"request_id":7})"), answer)), "invalid_data: invalid response envelope");
    EXPECT_EQ(outcome(check_response_envelope(wire(R"({})"), answer)), "invalid_data: invalid response envelope");
}

// A successful answer yields only its result member, with the member order kept. A refusal becomes
// an error of kind other whose text joins code and message with a colon.
TEST(ResponseEnvelope, ResultAndRefusal) {
    auto result = response_result(wire(R"({"protocol_version":1,"request_id":"r","ok":true,"result":{"b":1,"a":2}})"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(compact(*result), R"({"b":1,"a":2})");

    auto refused = response_result(
        wire(R"({"protocol_version":1,"request_id":"r","ok":false,"error":{"code":"stale_source","message":"source changed","retryable":true}})"));
    ASSERT_FALSE(refused.ok());
    const ClientError& e = refused.error();
    EXPECT_EQ(e.kind, ErrorKind::other);
    EXPECT_EQ(e.text, "stale_source: source changed");
    ASSERT_TRUE(e.is_refusal());
    // The structured error is compared as a whole, so retryable has to survive too; the text
    // checked above does not carry it.
    EXPECT_EQ(*e.service, (ServiceError{"stale_source", "source changed", true}));

    // The array form passes the envelope check but has no member to take an error from.
    EXPECT_EQ(outcome(response_result(wire(R"([1,"r",true,{}])"))),
              "invalid_data: invalid type: null, expected struct ServiceError");
}

}  // namespace
}  // namespace lw::test
