// The results block of the task dock: the reported outcome of the selected job, and the lane
// that the selected job result belongs to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/workbench.hpp"
#include "views/model/home/home_rows.hpp"
#include "views/model/fixed_controls.hpp"

namespace lw::home {

// The current job's result when connected, a job view has arrived, a current job is known
// and a result is held; otherwise none.
const Json* selected_job_result(const ConnectionState& connection, const JobWatch& job);

struct ResultsModel {
    Shown heading = "RESULTS FOR SELECTED JOB";
    Shown headline;
    Shown detail;
    Shown assurance;  // "Assurance · {}"
    Chip detail_chip{control_id(FixedControl::ResultDetail), "Inspect result  →", false, false};
    bool operator==(const ResultsModel&) const = default;
};

ResultsModel results_model(const ConnectionState& connection, const JobWatch& job);

}  // namespace lw::home
