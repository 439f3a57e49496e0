// The launcher steps that the apply step triggers, through the same launchers as every click.
#include "workflow/launchers.hpp"
#include "workflow/startup_inspection.hpp"

namespace lw {

namespace {

// The Workbench of launchers that still take it whole; each changes only the groups its hook
// was given.
Workbench& whole(const Workbench& wb) { return const_cast<Workbench&>(wb); }

}  // namespace

void LauncherApplyHooks::set_mode(SceneStates& scenes, const JobWatch& job, Mode mode) { lw::set_mode(scenes, job, mode, host_); }

void LauncherApplyHooks::load_run_scene(SceneStates&, const Workbench& wb, const std::string& job_id) {
    lw::load_run_scene(whole(wb), job_id, host_);
}

void LauncherApplyHooks::merge_runs_page(RunsHistory& runs, const ConnectionState& connection, JobPage page, bool replace) {
    lw::merge_runs_page(runs, connection, std::move(page), replace);
}

void LauncherApplyHooks::auto_load_run(SceneStates&, RunsHistory&, const Workbench& wb) { lw::auto_load_run(whole(wb), host_); }

void LauncherApplyHooks::verify_retained_diagnostic(PaneState&, const Workbench& wb) {
    lw::verify_retained_diagnostic(whole(wb), host_);
}

void LauncherApplyHooks::apply_startup_inspection(ConnectionState&, PaneState&, const Workbench& wb, const std::string& job_id,
                                                  const Json& result) {
    lw::apply_startup_inspection(whole(wb), job_id, result, host_);
}

}  // namespace lw
