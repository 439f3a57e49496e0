/*
 * Opens one attempt artifact at startup, chosen by environment values, once the result of the
 * wanted job arrives in a read-only session. validate_inspect_artifact turns the raw texts and the
 * result into nothing, an error or a checked attempt and changes no state;
 * apply_startup_inspection acts on that plan and marks the inspection done, so later results do
 * not repeat it.
 */
#include "workflow/startup_inspection.hpp"

#include "workflow/launchers.hpp"

namespace lw {

InspectPlan validate_inspect_artifact(const Json& result, const std::optional<std::string>& artifact,
                                      const std::optional<std::string>& arm_index) {
    const Shown kind_error = "Startup inspection artifact must be proof, verdict or log";
    // An arm index without an artifact is an error; with neither there is nothing to inspect.
    if (!artifact) return arm_index ? InspectPlan(kind_error) : InspectPlan(InspectNothing{});
    const std::optional<ArtifactKind> kind = parse_artifact_kind(*artifact);
    if (!kind) return kind_error;
    // Exactly one digit, so "07" is refused. "8" and "9" pass here but fail the index test below,
    // since the list holds at most eight attempts.
    if (!arm_index || arm_index->size() != 1 || (*arm_index)[0] < '0' || (*arm_index)[0] > '9')
        return Shown("Startup arm index must be 0..7");
    const Json* attempts = json_member(result, "attempts");
    if (!attempts || !attempts->is_array() || attempts->size() > 8)
        return Shown("Selected job has no bounded attempt list");
    const std::size_t index = static_cast<std::size_t>((*arm_index)[0] - '0');
    if (index >= attempts->size()) return Shown("Startup arm index is outside selected job attempts");
    const Json& attempt = (*attempts)[index];
    const Json* control = json_member(attempt, "control");
    const Json* seed = json_member(attempt, "seed");
    // The string test must precede get_ref, which throws on another type.
    if (!control || !control->is_string() || control->get_ref<const std::string&>().empty() || !seed || !json_u32(*seed))
        return Shown("Selected attempt lacks a valid service control/seed");
    return InspectAttempt{index, *kind};
}

void apply_startup_inspection(ConnectionState& connection, PaneState& panes, const ThreadHandles& handles, const JobWatch& job,
                              const std::string& job_id, const Json& result, Host& host) {
    if (!connection.read_only || !connection.env) return;
    if (connection.inspect_pane) answer_shows_pane(panes, *connection.inspect_pane, PageAnswer::JobResult);
    if (connection.startup_inspection_done) return;
    const std::optional<std::string> wanted = connection.env("QUORVELIN_INSPECT_JOB_ID");
    if (!wanted || *wanted != job_id) return;
    const InspectPlan plan =
        validate_inspect_artifact(result, connection.env("QUORVELIN_INSPECT_ARTIFACT"), connection.env("QUORVELIN_INSPECT_ARM_INDEX"));
    if (std::holds_alternative<InspectNothing>(plan)) return;
    // Set before the error branch, so a bad request is reported once; InspectNothing returns
    // earlier and leaves it unset.
    connection.startup_inspection_done = true;
    if (const Shown* error = std::get_if<Shown>(&plan)) {
        connection.status_line.say(*error);
        return;
    }
    const InspectAttempt& attempt = std::get<InspectAttempt>(plan);
    // read_attempt_artifact is given the kind but no index, so the attempt must be selected first.
    panes.selected_attempt = attempt.index;
    answer_shows_pane(panes, Pane::PairedArmInspector, PageAnswer::JobResult);
    read_attempt_artifact(panes, handles, connection, job, attempt.kind, 0, host);
}

}  // namespace lw
