// Which run and arms the two scene sides show, the view mode, and the attempt that the paired
// arm inspector reads. Only run loading starts a worker; the rest changes the Workbench.
#include <unordered_set>
#include <utility>

#include "scene/scene_texts.hpp"
#include "workflow/launchers.hpp"
#include "workflow/read_workers.hpp"

namespace lw {

namespace {

void clear_side_b(Workbench& wb, Instant now) { set_scene_selection(wb.scene_b, std::nullopt, std::string(), {}, now); }

// Side B takes arm i unless side A or side B already shows it, or B's run has no such arm.
void point_side_b(Workbench& wb, std::size_t i, Instant now) {
    if (i == wb.scene_a.arm_index || i >= wb.scene_b.arms.size() || i == wb.scene_b.arm_index) return;
    wb.scene_b.arm_index = i;
    reset_scene(wb.scene_b, now);
}

void select_arm(Workbench& wb, std::size_t i) {
    const Instant now = SteadyClock::now();
    if (wb.view_mode == Mode::Compare) return point_side_b(wb, i, now);
    if (i >= wb.scene_a.arms.size() || i == wb.scene_a.arm_index) return;
    wb.scene_a.arm_index = i;
    reset_scene(wb.scene_a, now);
    clear_side_b(wb, now);
}

}  // namespace

void select_arm_row(Workbench& wb, std::size_t arm_index) { select_arm(wb, arm_index); }

void cycle_arm(Workbench& wb, bool forward) {
    const std::size_t n = wb.scene_a.arms.size();
    if (n == 0) return;
    const std::size_t step = forward ? 1 : n - 1;
    const Instant now = SteadyClock::now();
    if (wb.view_mode != Mode::Compare) {
        const std::size_t next = (wb.scene_a.arm_index + step) % n;
        if (next == wb.scene_a.arm_index) return;
        wb.scene_a.arm_index = next;
        reset_scene(wb.scene_a, now);
        clear_side_b(wb, now);
        return;
    }
    // Side B steps over the arm that side A shows; the modulus is side A's arm count.
    std::size_t candidate = (wb.scene_b.arm_index + step) % n;
    if (n != 1 && candidate == wb.scene_a.arm_index) candidate = (wb.scene_a.arm_index + step) % n;
    point_side_b(wb, candidate, now);
}

void set_mode(Workbench& wb, Mode mode, Host& host) {
    const Instant now = SteadyClock::now();
    const bool allowed = mode == Mode::Replay    ? ready_duration(wb.scene_a).has_value()
                         : mode == Mode::Live    ? is_live_fresh(wb.live_watch, now)
                                                 : wb.scene_a.arms.size() >= 2;
    if (!allowed) return;
    if (mode == Mode::Compare) {
        const bool b_shows_other_arm =
            wb.scene_b.run_job_id == wb.scene_a.run_job_id && wb.scene_b.arm_index != wb.scene_a.arm_index;
        if (!b_shows_other_arm)
            if (const std::optional<std::size_t> p = partner_arm(wb.scene_a.arms, wb.scene_a.arm_index))
                set_scene_selection_at_arm(wb.scene_b, wb.scene_a.run_job_id, wb.scene_a.run_label, wb.scene_a.arms,
                                           *p, SteadyClock::now());
    }
    wb.view_mode = mode;
    host.request_render();
}

void load_run_scene(Workbench& wb, const std::string& job_id, Host& host) {
    set_scene_selection(wb.scene_a, job_id, "Loading run…", {}, SteadyClock::now());
    wb.scene_a.status_text = "loading run";
    host.start_worker([link = worker_link(wb), job_id, generation = wb.scene_a.scene_generation] {
        job_worker(link, job_id, generation);
    });
}

void merge_runs_page(Workbench& wb, JobPage page, bool replace) {
    const std::string context = wb.workspace ? wb.workspace->context_id : std::string();
    std::vector<JobSummary> kept;
    for (JobSummary& row : page.jobs)
        if (row.context_id == context) kept.push_back(std::move(row));
    wb.runs_next_cursor = std::move(page.next_cursor);
    wb.history_loading = false;

    std::vector<JobSummary> combined;
    std::vector<JobSummary>& first = replace ? kept : wb.runs_list;
    std::vector<JobSummary>& second = replace ? wb.runs_list : kept;
    combined.reserve(first.size() + second.size());
    for (auto* part : {&first, &second})
        for (JobSummary& row : *part) combined.push_back(std::move(row));

    constexpr std::size_t max_rows = 200;
    std::vector<JobSummary> rows;
    std::unordered_set<std::string> seen;
    for (JobSummary& row : combined) {
        if (rows.size() == max_rows) break;
        if (row.context_id != context || !seen.insert(row.id).second) continue;
        rows.push_back(std::move(row));
    }
    wb.runs_list = std::move(rows);
    wb.history_status.clear();
}

void auto_load_run(Workbench& wb, Host& host) {
    if (wb.scene_a.run_job_id) return;
    const std::optional<std::string> wanted = std::exchange(wb.pending_run_id, std::nullopt);
    if (wb.runs_list.empty()) return;
    if (wanted)
        for (const JobSummary& row : wb.runs_list)
            if (row.id == *wanted) return load_run_scene(wb, row.id, host);
    for (const JobSummary& row : wb.runs_list)
        if (row.has_result && is_scene_operation(row.operation)) return load_run_scene(wb, row.id, host);
}

void select_attempt(Workbench& wb, std::size_t attempt_index, Host& host) {
    if (!wb.selected_result || !wb.selected_result->is_object()) return;
    const auto it = wb.selected_result->find("attempts");
    if (it == wb.selected_result->end() || !it->is_array() || attempt_index > 7 || attempt_index >= it->size()) return;
    wb.selected_attempt = attempt_index;
    wb.arm_evidence_lines.clear();
    wb.arm_evidence_offset.reset();
    ++wb.attempt_generation;
    host.request_render();
}

}  // namespace lw
