// Placeholders until the state-changing launchers land; each function is removed from here when it is built.
#include "workflow/launchers.hpp"

namespace lw {

void cancel_job(Workbench&, Host&) {}
void on_submit_preflight(Workbench&, Host&) {}
void resolve_prior(Workbench&, Host&) {}
void new_reviewed_attempt(Workbench&, Host&) {}
void start_candidate(Workbench&, Host&) {}
void on_propose_edit(Workbench&, Host&) {}
void approve_edit(Workbench&, Host&) {}
void run_focused_check(Workbench&, Host&) {}
void commit_reviewed(Workbench&, Host&) {}
void recover_workflow(Workbench&, Host&) {}
void refresh_simulation_plan(Workbench&, Host&) {}
void on_prepare_simulation(Workbench&, Host&) {}
void on_approve_simulation(Workbench&, const std::string&, Host&) {}
void run_simulation(Workbench&, const std::string&, Host&) {}

}  // namespace lw
