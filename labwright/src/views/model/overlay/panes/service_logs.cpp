#include "views/model/overlay/panes/service_logs.hpp"

namespace lw {

std::string_view service_log_description(const JobWatch& job) {
    return job.current_job_id ? "Events from the selected service job. Worker log files are not supplied by this stream; "
                                "inspect declared artifacts separately."
                              : "No service job selected. Select a saved job or run a task; service logs are unavailable.";
}

}  // namespace lw
