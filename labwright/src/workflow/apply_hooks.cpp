// The launcher steps that the apply step triggers, through the same launchers as every click.
#include "workflow/launchers.hpp"
#include "workflow/startup_inspection.hpp"

namespace lw {

// The lw:: prefix is needed in every hook here: a plain set_mode would find this member, which
// hides the free function.
void LauncherApplyHooks::set_mode(SceneStates& scenes, const JobWatch& job, Mode mode) { lw::set_mode(scenes, job, mode, host_); }

void LauncherApplyHooks::load_run_scene(SceneStates& scenes, const Workbench& wb, const std::string& job_id) {
    // wb is const, so the scenes to change come in as their own reference and wb supplies only the
    // handles and the connection.
    lw::load_run_scene(scenes, wb.handles, wb.connection, job_id, host_);
}

void LauncherApplyHooks::merge_runs_page(RunsHistory& runs, const ConnectionState& connection, JobPage page, bool replace) {
    // The page is this call's own value, so it can be moved on without a copy.
    lw::merge_runs_page(runs, connection, std::move(page), replace);
}

void LauncherApplyHooks::auto_load_run(SceneStates& scenes, RunsHistory& runs, const Workbench& wb) {
    lw::auto_load_run(scenes, runs, wb.handles, wb.connection, host_);
}

void LauncherApplyHooks::verify_retained_diagnostic(PaneState& panes, const Workbench& wb) {
    lw::verify_retained_diagnostic(panes, wb.handles, wb.connection, host_);
}

void LauncherApplyHooks::apply_startup_inspection(ConnectionState& connection, PaneState& panes, const Workbench& wb,
                                                  const std::string& job_id, const Json& result) {
    // The job is passed from the const wb, while connection and panes are separate mutable
    // references.
    lw::apply_startup_inspection(connection, panes, wb.handles, wb.job, job_id, result, host_);
}

}  // namespace lw
