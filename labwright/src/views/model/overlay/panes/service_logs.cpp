/*
 * Picks one of two fixed descriptions by the presence of a current job id alone; whether that job
 * has any events plays no part.
 */
#include "views/model/overlay/panes/service_logs.hpp"

namespace lw {

Shown service_log_description(const JobWatch& job) {
    return job.current_job_id ? Shown("Events from the selected service job. Worker log files are not supplied by this stream; "
                                "inspect declared artifacts separately.")
                              : Shown("No service job selected. Select a saved job or run a task; service logs are unavailable.");
}

}  // namespace lw
