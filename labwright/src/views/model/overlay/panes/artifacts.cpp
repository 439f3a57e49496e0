/*
 * Builds the pane's model by pulling reference strings out of the selected job result, giving each
 * its display text, and adding the connection's evidence lines.
 */
#include "views/model/overlay/panes/artifacts.hpp"

#include "protocol/display_text.hpp"
#include "views/model/overlay/panes/json_text.hpp"

namespace lw {

std::vector<std::string> artifact_references(const std::optional<Json>& result) {
    std::vector<std::string> refs;
    if (!result) return refs;
    const Json* array = json_member(*result, "artifact_refs");
    // An oversized array yields nothing rather than its first 20 entries: 21 elements give an
    // empty list.
    if (array == nullptr || !array->is_array() || array->size() > 20) return refs;
    for (const Json& element : *array)
        if (element.is_string()) refs.push_back(element.get<std::string>());
    return refs;
}

ArtifactsModel artifacts_model(const ConnectionState& connection, const JobWatch& job, const PaneState& panes) {
    ArtifactsModel m;
    m.references = artifact_references(job.selected_result);
    // Labels are pushed in the order of the references, so one index means the same artifact in
    // both vectors.
    for (const std::string& reference : m.references) m.reference_labels.push_back(display_text(reference));
    m.metadata_text = panes.artifact_metadata_text;
    m.lines = connection.evidence_lines.empty() ? std::vector<Shown>{"Service artifacts unreported"} : connection.evidence_lines;
    return m;
}

}  // namespace lw
