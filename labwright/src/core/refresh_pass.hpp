// The refresh pass: the last step of every worker that puts a job in front of the view. It
// follows the job from the worker's thread: job.get and the new events every 500 ms, posted
// gated with the worker's captured generation, until the job finishes (then one workspace
// and one runs-list refresh) or the generation moves on. While the service refuses the job for
// good (a refusal it does not call retryable, such as not_found) the pass asks for the job
// alone, less and less often, down to once every 30 s. It never touches the Workbench.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "client/service_client.hpp"
#include "core/message_queue.hpp"
#include "records/records.hpp"

namespace lw {

inline constexpr std::chrono::milliseconds refresh_interval{500};
// The longest wait between two reads of a job the service refuses for good.
inline constexpr std::chrono::seconds refused_interval_cap{30};

void refresh_job_view(const ServiceClient& client, const std::string& job_id, std::shared_ptr<MessageQueue> queue,
                      std::shared_ptr<const GenerationCounter> generation, std::uint64_t captured);

// "{job} #{sequence} {kind} · {payload as indented JSON}" (or "Payload unavailable").
Shown service_event_line(const Event& event);

// "context={} · operation={} · source={} · environment={}".
Shown job_identity_text(const Job& job);

}  // namespace lw
