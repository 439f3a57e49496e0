/*
 * Holds posted messages in order under one mutex per queue until they are taken. The posting
 * wrappers all end in post_entry, which checks the poison flag, then the generation, makes room if
 * needed and appends. purge_queue moves the counter under that same mutex, so a post with an old
 * capture either lands before the purge and is sifted by it, or sees the new value and is dropped.
 * An exception while a post changes the list sets the poison flag, which nothing here clears.
 */
#include "core/message_queue.hpp"

#include <algorithm>

#include "core/fatal.hpp"

namespace lw {

std::atomic<std::uint64_t> lost_event_lines{0};

namespace {

bool is_event_line(const UiMessage& m) {
    return std::holds_alternative<msg::ServiceEventLine>(m) || std::holds_alternative<msg::LiveEvent>(m);
}

bool survives_purge(const UiMessage& m) {
    return std::holds_alternative<msg::RunLoaded>(m) || std::holds_alternative<msg::ScenePrepared>(m) ||
           std::holds_alternative<msg::SceneFrameLoaded>(m);
}

// Drops `trim` entries of a full queue: event lines first, oldest first, then the oldest of
// the rest. Returns the number of ServiceEventLine messages dropped.
std::uint64_t trim_entries(std::vector<QueuedMessage>& entries, std::size_t trim) {
    const auto event_lines = static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const QueuedMessage& e) { return is_event_line(e.message); }));
    // With 100 event lines and a trim of 128, all 100 go and the 28 oldest other entries with
    // them; with 200, the 128 oldest event lines go and nothing else.
    std::size_t events_to_drop = std::min(event_lines, trim);
    std::size_t others_to_drop = trim - events_to_drop;
    std::uint64_t lost = 0;
    // The counters are captured by reference, so copies of the predicate made by the algorithm
    // share them.
    const auto keep_end = std::remove_if(entries.begin(), entries.end(), [&](const QueuedMessage& e) {
        if (is_event_line(e.message)) {
            if (events_to_drop == 0) return false;
            --events_to_drop;
            if (std::holds_alternative<msg::ServiceEventLine>(e.message)) ++lost;
            return true;
        }
        if (others_to_drop == 0) return false;
        --others_to_drop;
        return true;
    });
    entries.erase(keep_end, entries.end());
    return lost;
}

}  // namespace

std::size_t MessageQueue::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void post_entry(MessageQueue& queue, const GenerationCounter* generation, std::optional<std::uint64_t> captured,
                UiMessage message, Gate gate) {
    std::lock_guard lock(queue.mutex_);
    if (queue.poisoned_) return;
    // An absent capture equals no counter value, so a post given a counter but no capture is
    // dropped.
    if (generation && generation->load() != captured) return;
    try {
        // Room is made before the append: 256 waiting entries become 128, then 129 with the new
        // one.
        if (queue.entries_.size() >= MessageQueue::bound) {
            const std::uint64_t lost = trim_entries(queue.entries_, MessageQueue::trim);
            if (lost != 0) lost_event_lines.fetch_add(lost);
        }
        queue.entries_.push_back(QueuedMessage{captured, std::move(message), gate});
    } catch (...) {
        // The list may be half-trimmed; nobody can trust it any more.
        queue.poisoned_ = true;
    }
}

void post_message(MessageQueue& queue, const GenerationCounter& generation, std::uint64_t captured,
                  UiMessage message) {
    post_entry(queue, &generation, captured, std::move(message));
}

void post_connection_message(MessageQueue& queue, const GenerationCounter& connection_generation, std::uint64_t captured,
                             UiMessage message) {
    post_entry(queue, &connection_generation, captured, std::move(message), Gate::connection);
}

void post_message_ungated(MessageQueue& queue, UiMessage message) {
    // The gate stays at its default, view, so a later purge still removes the entry unless it is a
    // run or scene answer.
    post_entry(queue, nullptr, std::nullopt, std::move(message));
}

std::uint64_t purge_queue(MessageQueue& queue, GenerationCounter& generation) {
    std::lock_guard lock(queue.mutex_);
    if (queue.poisoned_) fatal("message queue poisoned");
    // fetch_add returns the value before the step: from 4 the counter moves to 5, and 5 is
    // returned.
    const std::uint64_t next = generation.fetch_add(1) + 1;
    auto& entries = queue.entries_;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QueuedMessage& e) { return e.gate == Gate::view && !survives_purge(e.message); }),
                  entries.end());
    return next;
}

std::optional<std::vector<QueuedMessage>> take_all(MessageQueue& queue) {
    std::lock_guard lock(queue.mutex_);
    if (queue.poisoned_) return std::nullopt;
    // The swap hands over the buffer without copying messages under the lock. An empty queue gives
    // an empty vector, which callers can tell from the nullopt of a poisoned one.
    std::vector<QueuedMessage> taken;
    taken.swap(queue.entries_);
    return taken;
}

void poison_for_test(MessageQueue& queue) {
    std::lock_guard lock(queue.mutex_);
    queue.poisoned_ = true;
}

}  // namespace lw
