/*
 * Sends one job cancellation and turns the reply or a failure into a single status line, posted
 * only while the link is current.
 */
#include "workflow/cancel_worker.hpp"

#include "protocol/display_text.hpp"
#include "client/job_operations.hpp"
#include "protocol/json_writer.hpp"
#include "protocol/utf8.hpp"

namespace lw {

void cancel_worker(CancelInputs in) {
    Shown text;
    auto client = in.link.client();
    Result<Json> answer = client ? cancel_service_job(*client, in.job_id) : Result<Json>(std::move(client).error());
    if (answer) {
        auto compact = write_compact_json(*answer);
        // The second text here means the service did answer, but its reply could not be written as
        // JSON.
        text = compact ? "Cancel response: " + display_value(*compact) : "Cancel refused or uncertain: " + error_text(compact.error());
    } else {
        text = "Cancel refused or uncertain: " + error_text(answer.error());
    }
    if (in.link.current()) in.link.post(msg::StatusLine{std::move(text)});
    // Outside the check above, so a stale link frees the flag too.
    in.cancel_in_flight.release();
}

}  // namespace lw
