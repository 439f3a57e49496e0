/*
 * Builds the results block from the selected job's result, with result_summary supplying headline
 * and detail whether or not a result is held.
 */
#include "views/model/home/results.hpp"
#include "core/visible_text.hpp"

#include "core/result_texts.hpp"

namespace lw::home {

const Json* selected_job_result(const ConnectionState& connection, const JobWatch& job) {
    // The pointer refers into job, so it is valid only while job lives and its result is not
    // replaced.
    if (!lw::connected(connection) || !job.view_loaded || !job.current_job_id || !job.selected_result) return nullptr;
    return &*job.selected_result;
}

ResultsModel results_model(const ConnectionState& connection, const JobWatch& job) {
    const Json* result = selected_job_result(connection, job);
    const ResultSummary summary = result_summary(result ? std::optional<Json>(*result) : std::nullopt);
    ResultsModel m;
    m.headline = Shown(summary.title);  // composed already
    m.detail = Shown(summary.line);
    // No result and a result without this member both read as unreported.
    const std::optional<std::string> assurance = result ? member_text(*result, "assurance") : std::nullopt;
    m.assurance = "Assurance · " + display_value(assurance.value_or("unreported"));
    return m;
}

}  // namespace lw::home
