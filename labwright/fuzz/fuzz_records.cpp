// The strict reader followed by every record reader, on the parsed value and on each of its
// members or elements: no crash, leak or hang, and every failure is invalid_data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/json_reader.hpp"
#include "records/records.hpp"

namespace {

// Takes the result by value, so an accepted record is also destroyed here, inside the fuzzed call.
// Aborting turns a broken error contract into a crash the fuzzer reports.
template <class R>
void check(lw::Result<R> r) {
    // The right kind is not enough: an invalid_data error with empty text aborts too.
    if (!r.ok() && (r.error().kind != lw::ErrorKind::invalid_data || r.error().text.empty())) std::abort();
}

// Each reader gets the same value whatever its shape, so refusals are exercised as much as
// successes.
void read_all(const lw::Json& v) {
    using namespace lw;
    check(workspace_from_json(v));
    check(job_from_json(v));
    check(job_summary_from_json(v));
    check(job_page_from_json(v));
    check(evidence_ref_from_json(v));
    check(evidence_page_from_json(v));
    check(opened_evidence_from_json(v));
    check(attempt_inspection_from_json(v));
    check(diagnostic_summary_from_json(v));
    check(event_from_json(v));
    check(event_page_from_json(v));
    check(candidate_from_json(v));
    check(proposal_from_json(v));
    check(approval_from_json(v));
    check(candidate_commit_from_json(v));
    check(simulation_plan_from_json(v));
    check(simulation_approval_from_json(v));
    check(scene_summary_from_json(v));
    check(scene_recording_from_json(v));
    check(scene_topic_from_json(v));
    check(scene_edge_stat_from_json(v));
    check(scene_tf_from_json(v));
    check(scene_scan_index_from_json(v));
    check(scene_clock_from_json(v));
    check(robot_pose_from_json(v));
    check(scan_frame_from_json(v));
    check(scene_frame_from_json(v));
    check(service_error_from_json(v));
    check(response_from_json(v));
    // Read again because check consumes its result; only an accepted plan has a value to write.
    // The text is dropped, so this looks for crashes in the writer, not wrong output.
    auto plan = simulation_plan_from_json(v);
    if (plan.ok()) (void)write_plan_json(plan.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating zero, so its length travels with it.
    auto parsed = lw::read_json_body(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok()) return 0;
    const lw::Json& root = parsed.value();
    read_all(root);
    // Goes one level down only: for [[1]] the readers see [[1]] and [1], never the bare 1.
    if (root.is_object() || root.is_array())
        for (const auto& member : root) read_all(member);
    return 0;
}
