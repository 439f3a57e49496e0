// The response envelope and the service error, which refuse members of other names.
#include "record_cases.hpp"

namespace lw {
namespace {

using testing::changed;
using testing::run_cases;
using testing::with;

// The five names stand in the order the array form uses. This text is the tail of the message for
// an unknown top-level member, so renaming or reordering a member of the envelope changes it too.
const std::string response_fields = "one of `protocol_version`, `request_id`, `ok`, `result`, `error`";
const std::string error_fields = "one of `code`, `message`, `retryable`";

// Both forms of the record are read: an object in any member order, and an array whose places are
// code, message, retryable. All three are required, so a two-element array is refused by its
// length and an object without `retryable` by name.
TEST(EnvelopeRecords, ServiceError) {
    const ServiceError stale{"stale_source", "source changed", true};
    run_cases<ServiceError>(service_error_from_json, {
        {R"({"code":"stale_source","message":"source changed","retryable":true})", stale},
        {R"({"retryable":true,"message":"source changed","code":"stale_source"})", stale},
        {R"(["stale_source","source changed",true])", stale},
        {R"(["stale_source","source changed"])", "invalid length 2, expected struct ServiceError with 3 elements"},
        {R"({"code":"c","message":"m","retryable":false,"detail":null})", "unknown field `detail`, expected " + error_fields},
        // the other member is refused when it is met, before later members are looked at
        {R"({"Code":"c","message":5})", "unknown field `Code`, expected " + error_fields},
        {R"({"code":"c","message":"m"})", "missing field `retryable`"},
        {R"({"code":"c","message":"m","retryable":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {"null", "invalid type: null, expected struct ServiceError"},
    });
    // The shown text joins code and message with a colon and a space; `retryable` does not appear
    // in it.
    EXPECT_EQ(stale.display(), "stale_source: source changed");
}

TEST(EnvelopeRecords, Response) {
    const std::string ok_text = R"({"protocol_version":1,"request_id":"ui-job-get","ok":true,"result":{"id":"j7"}})";
    // `error` is left unset here, and an explicit null for it in the text must read as the same
    // record.
    Response ok;
    ok.protocol_version = 1;
    ok.request_id = "ui-job-get";
    ok.ok = true;
    ok.result = Json::object({{"id", "j7"}});
    // `ok` is not assigned, so this value relies on its default being false to equal the text with
    // "ok":false.
    Response refused;
    refused.protocol_version = 1;
    refused.request_id = "ui-job-get";
    refused.error = ServiceError{"stale_source", "source changed", false};
    // `result` and `error` may be absent, null or left off the end of an array, so three elements
    // are enough and two are not. The reader does not tie them to `ok`: a true `ok` with no result
    // is accepted. A fault inside `error` comes out with the inner record's own message, which is
    // why the member `extra` is answered with the three names of the service error.
    run_cases<Response>(response_from_json, {
        {ok_text, ok},
        {R"({"protocol_version":1,"request_id":"ui-job-get","ok":false,"error":{"code":"stale_source","message":"source changed","retryable":false}})", refused},
        {R"([1,"ui-job-get",false,null,["stale_source","source changed",false]])", refused},
        {R"([1,"ui-job-get",true,{"id":"j7"}])", ok},
        {R"([1,"ui-job-get",true])", changed(ok, [](Response& r) { r.result.reset(); })},
        {R"([1,"ui-job-get"])", "invalid length 2, expected struct Response with 5 elements"},
        {R"([1,"ui-job-get",true,null,null,null])", "invalid length 6, expected fewer elements in array"},
        {with(ok_text, "result", "null"), changed(ok, [](Response& r) { r.result.reset(); })},
        {with(ok_text, "error", "null"), ok},
        {with(ok_text, "trace", R"("t")"), "unknown field `trace`, expected " + response_fields},
        {with(ok_text, "error", R"({"code":"c","message":"m","retryable":true,"extra":1})"), "unknown field `extra`, expected " + error_fields},
        {with(ok_text, "error", R"("boom")"), "invalid type: string \"boom\", expected struct ServiceError"},
        {R"({"protocol_version":1,"request_id":"r"})", "missing field `ok`"},
        {with(ok_text, "protocol_version", "-1"), "invalid value: integer `-1`, expected u64"},
        {with(ok_text, "protocol_version", "1.0"), "invalid type: floating point `1.0`, expected u64"},
        {R"("ok")", "invalid type: string \"ok\", expected struct Response"},
    });
}

}  // namespace
}  // namespace lw
