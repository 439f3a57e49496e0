// Placeholders until the read launchers land; each function is removed from here when it is built.
#include "workflow/launchers.hpp"

namespace lw {

// The bodies from here on are empty: a call returns at once, changes nothing in the Workbench,
// starts no worker and writes no refusal text.
void connect_service(Workbench&, Host&) {}
void open_saved_job(Workbench&, const std::string&, Host&) {}
void open_readonly_window(Workbench&, std::optional<std::string>, Host&) {}
void close_overlay(Workbench&, Host&) {}
void open_palette(Workbench&, Host&) {}
void select_row(Workbench&, std::uint32_t, std::uint32_t, Host&) {}
void select_arm_row(Workbench&, std::size_t) {}
void cycle_arm(Workbench&, bool) {}
void set_mode(Workbench&, Mode, Host&) {}
void load_run_scene(Workbench&, const std::string&, Host&) {}
// The page is taken by value, so the rows passed in are dropped when the call returns.
void merge_runs_page(Workbench&, JobPage, bool) {}
void auto_load_run(Workbench&, Host&) {}
void select_attempt(Workbench&, std::size_t, Host&) {}
void start_demo_stream(Workbench&, Host&) {}
void read_attempt_artifact(Workbench&, const std::string&, std::uint64_t, Host&) {}
void verify_retained_diagnostic(Workbench&, Host&) {}
void read_artifact_metadata(Workbench&, const std::string&, Host&) {}
void load_history_page(Workbench&, Host&) {}
void start_scene_workers(Workbench&, const std::vector<SideRequest>&, Host&) {}

// The hooks do not forward to the free functions of the same names above. Giving one of those a
// body therefore leaves its hook doing nothing until the hook calls it.
void LauncherApplyHooks::set_mode(Workbench&, Mode) {}
void LauncherApplyHooks::load_run_scene(Workbench&, const std::string&) {}
void LauncherApplyHooks::merge_runs_page(Workbench&, JobPage, bool) {}
void LauncherApplyHooks::auto_load_run(Workbench&) {}
void LauncherApplyHooks::verify_retained_diagnostic(Workbench&) {}
void LauncherApplyHooks::apply_startup_inspection(Workbench&, const std::string&, const Json&) {}

}  // namespace lw
