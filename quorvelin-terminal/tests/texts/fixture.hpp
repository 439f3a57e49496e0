/*
 * Supplies one JSON session that fills the sections the inspector texts read, and turns it, whole
 * or patched, into an app state ready to render. A test starts from the sample or a patched copy,
 * has the model built from it, on the baseline if asked, and then places one row under the cursor.
 * The sample is parsed anew on each call, so a test can change its copy without touching
 * another's. The string helpers cut the rendered text down to the part being checked.
 */
#pragma once
// A small but complete session and helpers to build an inspector state around it.
#include <string>
#include <utility>
#include <vector>

#include "model/app_state.hpp"
#include "model/session_model.hpp"

namespace qv::testing {

// The expected texts in the tests repeat these exact values, so a change here moves them too. Some
// values are there for a purpose: /tarvane_1 is both a graph node and the observer, so three
// listed nodes are counted as two, and the launch is running with its checks passed although one
// observation timed out.
inline const char* const kSession = R"json(
{"schema":"quorvelin.terminal-session/1","mode":"live","product_mode":"standard","revision":3,
 "selection":"topic:/scan","active_experiment_id":"e1","task_path":"/ws/task.json",
 "capabilities":{"playback":true,"export":true,"refresh":true,"inspect":true,"checks":true,"task":true,"project":true,"assistant":false},
 "entities":[{"id":"topic:/scan","kind":"topic","name":"/scan","details":{"publisher_count":1,"subscriber_count":1}},
  {"id":"topic:/rosout","kind":"topic","name":"/rosout","details":{"publisher_count":2,"subscriber_count":0}},
  {"id":"node:/lidar","kind":"node","name":"/lidar","details":{"listed":true}},
  {"id":"node:/slam","kind":"node","name":"/slam","details":{"listed":true}},
  {"id":"node:/tarvane_1","kind":"node","name":"/tarvane_1"}],
 "baseline_entities":[{"id":"topic:/scan","kind":"topic","name":"/scan"}],
 "current":{"label":"live capture","warnings":[],
  "graph":{"generated_at":1767322800,"nodes":["/lidar","/slam","/tarvane_1"],
   "edges":[{"node":"/lidar","topic":"/scan","direction":"pub","type":"sensor_msgs/msg/LaserScan","qos":{"reliability":"best_effort"}},
            {"node":"/slam","topic":"/scan","direction":"sub","type":"sensor_msgs/msg/LaserScan","qos":{"reliability":"reliable"}}],
   "node_parameters":{"/slam":{"use_sim_time":true}},"parameters_status":"answered"},
  "tf":{"frames":["map","odom","base_link"],"roots":["map"],
   "edges":[{"parent":"map","child":"odom","rate_hz":20.0},{"parent":"odom","child":"base_link","static":true}]},
  "rates":{"window_s":5,"topics":{"/scan":{"status":"measured","mean_rate_hz":9.96,"count":50,"duration_s":5.0}},
   "expected":{"/scan":{"min_hz":8,"max_hz":12}}}},
 "baseline":{"label":"saved capture","graph":{"edges":[]},"tf":{"frames":["map"]}},
 "problems":{"status":"complete","detectors_run":["a","b","c","d","e","f","g"],"observer":{"node":"/tarvane_1","source":"graph"},
  "findings":[{"id":"problem:qos:/scan","severity":"error","title":"QoS mismatch on /scan","detector":"qos","target":"topic:/scan",
   "verify":"ros2 topic info --verbose /scan","detail":{"publisher":"/lidar","subscriber":"/slam",
   "publisher_profile":{"durability":"volatile","reliability":"best_effort"},"subscriber_profile":{"durability":"volatile","reliability":"reliable"},
   "policies":[{"policy":"reliability"}],"unresolved_policies":[]},"explanation":"Reliable subscriber never matches.","fix":"Use best_effort."}]},
 "runtime":{"status":"Capture ready","distribution":"demo","domain_id":0,"updated_at":"2026-01-02T03:04:05Z",
  "launch":{"state":"running","log":"/ws/launch.log","readiness_checks":{"status":"passed","observations":[{"status":"timed_out","topic":"/odom","attempts":3}]},
   "processes":{"observed":"launch log","processes":[{"name":"slam","state":"running","attempt":2,"failure_count":1,"failures":[{"pid":42,"exit_code":1,"attempt":1}]}]},
   "log_summary":{"first_error":{"text":"[slam-2] [pid 42, 0.1] fatal"},"child_failures":[{"text":"[pid 42, 0.1] fatal"}]}},
  "playback":{"state":"paused","seek":true,"position_s":12.5,"recording":{"duration_s":60},"bag":"/ws/run1","owned":true,
   "lanes":{"method":"message-index","files":1,"duration_s":60,"topics":[{"topic":"/scan","count":600,"bins":[10,0,10]}]}},
  "check":{"status":"idle"}},
 "comparison":{"changes":[{"id":"topic:/map","status":"removed","name":"/map","before":{"publishers":1},"after":null}],"warnings":[]},
 "runs":[{"retained_id":"r7","status":"failed","title":"nightly gate","stages":[{"label":"build","status":"pass","duration_s":2.0},{"label":"test","status":"fail","duration_s":1.0}]}],
 "project":{"root":"/ws","source_mappings":{}},
 "task":{"title":"Fix scan QoS","status":"active","events":[{"at":"2026-01-02","kind":"note","text":"started"}],
  "experiments":[{"id":"e1","hypothesis":"QoS drops scans","result":null}]},
 "assistant":{"state":"disabled","connections":[{"id":"local"}]}}
)json";

inline json sample() { return json::parse(kSession); }

// The sample with an RFC 7386 merge patch applied (a null member in the patch removes it).
inline json patched(const char* patch) {
    // A merge patch joins objects member by member but replaces arrays whole. So
    // {"problems":{"findings":null}} removes the findings and keeps detectors_run, while a patch
    // with a findings list drops the sample's finding.
    json s = sample();
    s.merge_patch(json::parse(patch));
    return s;
}

// An inspector state on `session`, showing `view`, on the current or the baseline capture.
inline TerminalApp make_app(json session, ViewId view = ViewId::Health, bool baseline = false) {
    // The baseline step works on the finished entity model, so it must come second. No row is
    // chosen here: until select_row() runs, the texts take their form for an empty selection.
    SessionModel model = build_entity_model(std::move(session));
    if (baseline) build_baseline_model(model, true);
    TerminalApp app(std::move(model), std::nullopt);
    app.view = view;
    return app;
}

// Selects one row (as the navigator would after a rebuild).
inline void select_row(TerminalApp& app, NavRow row) {
    // The id is read before the row is moved into the list; the other way round it would come from
    // a moved-from row. The list is replaced, not extended, so index 0 is the one valid selection.
    app.selected_id = row.id();
    app.rows = {std::move(row)};
    app.selected = 0;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The part of `text` between the first `from` and the next `to` after it.
inline std::string between(const std::string& text, const std::string& from, const std::string& to) {
    // Both markers are left out of the result, and the search for the second starts behind the
    // first, so "a[b]c" with "[" and "]" gives "b". A marker that is not found yields a
    // placeholder instead of an exception, so the failed comparison prints which end was absent.
    const auto a = text.find(from);
    if (a == std::string::npos) return "<missing start>";
    const auto b = text.find(to, a + from.size());
    if (b == std::string::npos) return "<missing end>";
    return text.substr(a + from.size(), b - a - from.size());
}

// The rows of an entity view, so that find_entity data can be selected.
inline NavRow entity_row(const TerminalApp& app, const std::string& id) {
    // The id serves as the row's label too. An id the model does not hold gives a row with null
    // data, so a misspelt id shows up as a wrong text rather than a crash. The entity is copied,
    // which keeps the row independent of the model.
    const json* e = find_entity(app.model, id);
    return NavRow{id, id, e ? *e : json()};
}

}  // namespace qv::testing
