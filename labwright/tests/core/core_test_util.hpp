// Shared pieces of the workbench core tests: an environment of the test's own, hooks that
// record what the apply step asked for, and a few ready-made states.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/apply.hpp"
#include "core/workbench.hpp"

namespace lw::test {

inline EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        const auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// The unqualified name of a type as the compiler spells it ("RunLoaded" for msg::RunLoaded).
template <class T>
std::string_view type_name() {
    std::string_view f = __PRETTY_FUNCTION__;  // "... [with T = lw::msg::RunLoaded; ...]" or "[T = ...]"
    f.remove_prefix(f.find("T = ") + 4);
    f = f.substr(0, f.find_first_of(";]"));
    return f.substr(f.rfind("::") + 2);
}

// The name of a message's kind, from its type.
inline std::string kind_name(const UiMessage& m) {
    return std::visit([](const auto& v) { return std::string(type_name<std::decay_t<decltype(v)>>()); }, m);
}

struct RecordingHooks : ApplyHooks {
    std::vector<std::string> calls;
    void set_mode(SceneStates& scenes, const JobWatch&, Mode mode) override {
        calls.push_back("set_mode " + std::to_string(static_cast<int>(mode)));
        scenes.view_mode = mode;
    }
    void load_run_scene(SceneStates&, const Workbench&, const std::string& job_id) override {
        calls.push_back("load_run_scene " + job_id);
    }
    void merge_runs_page(RunsHistory&, const ConnectionState&, JobPage page, bool replace) override {
        calls.push_back(std::string("merge_runs_page ") + (replace ? "replace " : "append ") +
                        std::to_string(page.jobs.size()));
    }
    void auto_load_run(SceneStates&, RunsHistory&, const Workbench&) override { calls.push_back("auto_load_run"); }
    void verify_retained_diagnostic(PaneState&, const Workbench&) override { calls.push_back("verify_retained_diagnostic"); }
    void apply_startup_inspection(ConnectionState&, PaneState&, const Workbench&, const std::string& job_id,
                                  const Json&) override {
        calls.push_back("apply_startup_inspection " + job_id);
    }
};

// A fixed pair of clocks.
inline TickTime at(double seconds_since_start = 0.0) {
    return TickTime{Instant(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1000.0 + seconds_since_start))),
                    1.7e9 + seconds_since_start};
}

inline std::shared_ptr<Workbench> fresh_workbench(bool read_only = false, std::map<std::string, std::string> env = {}) {
    return build_workbench(read_only, env_of(std::move(env)));
}

inline Workspace workspace(std::string source = "s1", std::string environment = "e1", std::string context = "slice") {
    return Workspace{std::move(context), std::move(source), std::move(environment), "repo", "local"};
}

// Applies messages one by one as current ones.
inline void apply_all(Workbench& wb, std::vector<UiMessage> messages, ApplyHooks& hooks, TickTime time = at()) {
    for (auto& m : messages) apply_message(wb, std::move(m), time, hooks);
}

// The four reviewer fields, in one list.
inline std::vector<TextInput*> review_inputs(ReviewWorkflow& workflow) {
    return {&workflow.reviewer_input, &workflow.rationale_input, &workflow.simulation_reviewer_input, &workflow.simulation_rationale_input};
}

// Text typed into the editor and the four reviewer fields.
inline void type_review_inputs(ReviewWorkflow& workflow) {
    workflow.editor_input.text = "typed";
    for (TextInput* input : review_inputs(workflow)) input->text = "typed";
}

// Whether all four reviewer fields are empty.
inline bool review_inputs_empty(ReviewWorkflow& workflow) {
    for (TextInput* input : review_inputs(workflow))
        if (!input->text.empty()) return false;
    return true;
}

// A scene that has been prepared as "ready" with this duration.
inline void make_ready(SceneState& scene, double duration, TickTime time = at()) {
    set_scene_selection(scene, std::string("job1"), "run", {SceneArm{"healthy", 1}, SceneArm{"faulty", 1}}, time.now);
    SceneSummary s;
    s.status = "ready";
    s.scene_id = "sc1";
    s.duration_s = duration;
    on_scene_prepared(scene, scene.scene_generation, s, time.now);
}

}  // namespace lw::test
