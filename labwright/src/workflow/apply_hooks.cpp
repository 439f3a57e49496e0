// The launcher steps that the apply step triggers, through the same launchers as every click.
#include "workflow/launchers.hpp"
#include "workflow/startup_inspection.hpp"

namespace lw {

void LauncherApplyHooks::set_mode(Workbench& wb, Mode mode) { lw::set_mode(wb.scenes, wb.job, mode, host_); }

void LauncherApplyHooks::load_run_scene(Workbench& wb, const std::string& job_id) {
    lw::load_run_scene(wb.scenes, wb.handles, wb.connection, job_id, host_);
}

void LauncherApplyHooks::merge_runs_page(Workbench& wb, JobPage page, bool replace) {
    lw::merge_runs_page(wb.runs, wb.connection, std::move(page), replace);
}

void LauncherApplyHooks::auto_load_run(Workbench& wb) { lw::auto_load_run(wb.scenes, wb.runs, wb.handles, wb.connection, host_); }

void LauncherApplyHooks::verify_retained_diagnostic(Workbench& wb) {
    lw::verify_retained_diagnostic(wb.panes, wb.handles, wb.connection, host_);
}

void LauncherApplyHooks::apply_startup_inspection(Workbench& wb, const std::string& job_id, const Json& result) {
    lw::apply_startup_inspection(wb.connection, wb.panes, wb.handles, wb.job, job_id, result, host_);
}

}  // namespace lw
