// Which run and arms the two scene sides show, the view mode, and the attempt that the paired
// arm inspector reads. Only run loading starts a worker; the rest changes the Workbench.
#include <unordered_set>
#include <utility>

#include "scene/scene_texts.hpp"
#include "workflow/launchers.hpp"
#include "workflow/modes.hpp"
#include "workflow/read_workers.hpp"

namespace lw {

namespace {

// An absent job id and an empty arm list take the run off side B. Called after side A moves
// outside Compare, so that B does not stay paired with an arm chosen against A's former one.
void clear_side_b(SceneStates& scenes, Instant now) { set_scene_selection(scenes.scene_b, std::nullopt, Shown(), {}, now); }

// Side B takes arm i unless side A or side B already shows it, or B's run has no such arm.
void point_side_b(SceneStates& scenes, std::size_t i, Instant now) {
    // An empty arm list on side B refuses each index by the range test. Staying on the same arm
    // returns before the reset, so a repeated pick does not disturb the scene.
    if (i == scenes.scene_a.arm_index || i >= scenes.scene_b.arms.size() || i == scenes.scene_b.arm_index) return;
    scenes.scene_b.arm_index = i;
    reset_scene(scenes.scene_b, now);
}

// In Compare a pick moves side B and leaves A alone; in the other modes it moves side A and
// empties B.
void select_arm(SceneStates& scenes, std::size_t i) {
    const Instant now = SteadyClock::now();
    if (scenes.view_mode == Mode::Compare) return point_side_b(scenes, i, now);
    // Picking the arm already shown must return here, or it would reset side A and throw away side
    // B for no change.
    if (i >= scenes.scene_a.arms.size() || i == scenes.scene_a.arm_index) return;
    scenes.scene_a.arm_index = i;
    reset_scene(scenes.scene_a, now);
    clear_side_b(scenes, now);
}

}  // namespace

void select_arm_row(SceneStates& scenes, std::size_t arm_index) { select_arm(scenes, arm_index); }

// Steps through side A's arms with wrap-around; in Compare it is side B that moves.
void cycle_arm(SceneStates& scenes, bool forward) {
    const std::size_t n = scenes.scene_a.arms.size();
    if (n == 0) return;
    // Backward is n - 1 steps forward, which keeps the unsigned sum from going below zero: with 4
    // arms and arm 0 shown, (0 + 3) % 4 gives 3.
    const std::size_t step = forward ? 1 : n - 1;
    const Instant now = SteadyClock::now();
    if (scenes.view_mode != Mode::Compare) {
        const std::size_t next = (scenes.scene_a.arm_index + step) % n;
        // With one arm the step comes back to where it was, and neither side is touched.
        if (next == scenes.scene_a.arm_index) return;
        scenes.scene_a.arm_index = next;
        reset_scene(scenes.scene_a, now);
        clear_side_b(scenes, now);
        return;
    }
    // Side B steps over the arm that side A shows; the modulus is side A's arm count.
    std::size_t candidate = (scenes.scene_b.arm_index + step) % n;
    // With 3 arms, A on 1 and B on 0, forward gives 1, which A shows, so B goes to (1 + 1) % 3 =
    // 2. With 2 arms the skip lands on B's own arm, and point_side_b drops it.
    if (n != 1 && candidate == scenes.scene_a.arm_index) candidate = (scenes.scene_a.arm_index + step) % n;
    point_side_b(scenes, candidate, now);
}

void set_mode(SceneStates& scenes, const JobWatch& job, Mode mode, Host& host) { set_mode(scenes, job, mode, host, SteadyClock::now()); }

void set_mode(SceneStates& scenes, const JobWatch& job, Mode mode, Host& host, Instant now) {
    if (!mode_allowed(scenes, job, mode, now)) return;
    if (mode == Mode::Compare) {
        // Side B is kept when it already shows another arm of the same run, so entering Compare
        // does not replace a pair that was chosen earlier.
        const bool b_shows_other_arm =
            scenes.scene_b.run_job_id == scenes.scene_a.run_job_id && scenes.scene_b.arm_index != scenes.scene_a.arm_index;
        // Without a partner arm side B stays as it is, and the mode still changes.
        if (!b_shows_other_arm)
            if (const std::optional<std::size_t> p = partner_arm(scenes.scene_a.arms, scenes.scene_a.arm_index))
                set_scene_selection_at_arm(scenes.scene_b, scenes.scene_a.run_job_id, scenes.scene_a.run_label, scenes.scene_a.arms,
                                           *p, SteadyClock::now());
    }
    scenes.view_mode = mode;
    host.request_render();
}

void load_run_scene(SceneStates& scenes, const ThreadHandles& handles, const ConnectionState& connection, const std::string& job_id,
                    Host& host) {
    set_scene_selection(scenes.scene_a, job_id, "Loading run…", {}, SteadyClock::now());
    scenes.scene_a.status = {ScenePhase::LoadingRun, "loading run"};
    // The generation is read after the new selection is set, so the worker carries the number side
    // A holds for this load. The job id is copied because auto_load_run passes a reference into
    // runs.list, which a later merge replaces.
    host.start_worker([link = worker_link(handles, connection), job_id, generation = scenes.scene_a.scene_generation] {
        job_worker(link, job_id, generation);
    });
}

// Joins a page to the held rows; `replace` decides only which part comes first, and the first row
// of an id wins. Held A, B with page B', C gives B', C, A when replacing and A, B, C otherwise.
void merge_runs_page(RunsHistory& runs, const ConnectionState& connection, JobPage page, bool replace) {
    const std::string context = connection.workspace ? connection.workspace->context_id : std::string();
    std::vector<JobSummary> kept;
    for (JobSummary& row : page.jobs)
        if (row.context_id == context) kept.push_back(std::move(row));
    runs.next_cursor = std::move(page.next_cursor);
    runs.history_loading = false;

    std::vector<JobSummary> combined;
    std::vector<JobSummary>& first = replace ? kept : runs.list;
    std::vector<JobSummary>& second = replace ? runs.list : kept;
    combined.reserve(first.size() + second.size());
    for (auto* part : {&first, &second})
        for (JobSummary& row : *part) combined.push_back(std::move(row));

    constexpr std::size_t max_rows = 200;
    std::vector<JobSummary> rows;
    std::unordered_set<std::string> seen;
    for (JobSummary& row : combined) {
        // The cap counts rows kept, so duplicates and rows of another context do not use it up.
        if (rows.size() == max_rows) break;
        // Held rows are tested for context here because they may come from an earlier workspace.
        // The test stands before the insert, so a foreign row cannot claim an id that a later,
        // matching row needs.
        if (row.context_id != context || !seen.insert(row.id).second) continue;
        rows.push_back(std::move(row));
    }
    runs.list = std::move(rows);
    runs.history_status = Shown();
}

void auto_load_run(SceneStates& scenes, RunsHistory& runs, const ThreadHandles& handles, const ConnectionState& connection, Host& host) {
    if (scenes.scene_a.run_job_id) return;
    // The exchange empties the pending id as it reads it, so it is tried against one list only.
    const std::optional<std::string> wanted = std::exchange(runs.pending_run_id, std::nullopt);
    if (runs.list.empty()) return;
    if (wanted)
        for (const JobSummary& row : runs.list)
            if (row.id == *wanted) return load_run_scene(scenes, handles, connection, row.id, host);
    // Also reached when the wanted run is not in the list: the first row with a result and a scene
    // check is loaded instead.
    for (const JobSummary& row : runs.list)
        if (row.has_result && is_scene_check(row.operation.value())) return load_run_scene(scenes, handles, connection, row.id, host);
}

void select_attempt(PaneState& panes, const JobWatch& job, std::size_t attempt_index, Host& host) {
    if (!job.selected_result || !job.selected_result->is_object()) return;
    const auto it = job.selected_result->find("attempts");
    if (it == job.selected_result->end() || !it->is_array() || attempt_index > 7 || attempt_index >= it->size()) return;
    panes.selected_attempt = attempt_index;
    // The evidence lines and offset belong to the attempt shown before, so they go with it, and
    // the generation moves on even when the same attempt is picked again.
    panes.arm_evidence_lines.clear();
    panes.arm_evidence_offset.reset();
    ++panes.attempt_generation;
    host.request_render();
}

}  // namespace lw
