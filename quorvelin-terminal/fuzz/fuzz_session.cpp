// Session bytes through the loader's checks, the model for both sides, and the texts
// that every view builds from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/app_state.hpp"
#include "model/session.hpp"
#include "model/session_model.hpp"
#include "model/summaries.hpp"
#include "model/value_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Any parsed document feeds the model, so the fuzzer need not find the schema first.
    auto parsed = qv::parse_session_json(bytes);
    if (!parsed) return 0;
    (void)qv::session_from_bytes(bytes);

    qv::TerminalApp app(qv::build_entity_model(std::move(parsed).value()), std::nullopt);
    for (bool baseline : {false, true}) {
        qv::build_baseline_model(app.model, baseline);
        for (const auto& row : app.model.tf_tree) {
            (void)qv::value_text(row.data);
        }
        for (const auto& entity : app.model.entities) {
            const std::string id = qv::value_text(qv::json_member(entity, "id"));
            if (qv::find_entity(app.model, id) == nullptr) __builtin_trap();
            app.selected_id = id;
            (void)qv::entity_edges(app.model, id);
            (void)qv::connection_pager_text(app);
        }
        (void)qv::count_nodes_excluding_observer(app);
        (void)qv::graph_observed_text(app);
        (void)qv::readiness_summary(qv::json_at(app.model.session, {"runtime", "launch"}));
        (void)qv::structural_changes_text(app.model.session);
    }
    std::string text;
    qv::json_to_text(app.model.session, 0, text);
    (void)qv::raw_view_text(app.model.session);
    const qv::SessionModel copy = app.model;
    if (!qv::json_equal(copy.session, app.model.session)) __builtin_trap();
    return 0;
}
