/*
 * Exercises the bounded message queue and the generation counter that gates it. A gated post
 * enters only when its generation equals the counter's; a post that overfills the queue sets off a
 * trim that gives up event lines first; a purge keeps run and scene answers and moves the counter
 * on, so late posts of the old generation are refused. The tests look inside with take_all, which
 * empties the queue and returns no value once the lock is poisoned.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/message_queue.hpp"

namespace lw {
namespace {

std::size_t count_kind(const std::vector<QueuedMessage>& entries, std::size_t index) {
    std::size_t n = 0;
    for (const auto& e : entries) n += e.message.index() == index;
    return n;
}

// These are positions in the UiMessage variant. The test below pins them, so a kind inserted ahead
// of them fails there first.
constexpr std::size_t status_index = 13;
constexpr std::size_t event_line_index = 14;

TEST(MessageQueue, KindsAreDeclaredInTheirOrder) {
    EXPECT_EQ(std::variant_size_v<UiMessage>, 36u);
    EXPECT_EQ(UiMessage(msg::StatusLine{}).index(), status_index);
    EXPECT_EQ(UiMessage(msg::ServiceEventLine{}).index(), event_line_index);
    EXPECT_EQ(UiMessage(msg::DiagnosticLoaded{}).index(), 34u);
}

TEST(MessageQueue, GatedPostsOfAnotherGenerationAreDropped) {
    MessageQueue q;
    GenerationCounter gen{5};
    post_message(q, gen, 4, msg::StatusLine{"behind"});
    post_message(q, gen, 6, msg::StatusLine{"ahead"});
    post_message(q, gen, 5, msg::StatusLine{"current"});
    post_message_ungated(q, msg::DemoStep{1, 2});
    auto taken = take_all(q);
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->size(), 2u);
    EXPECT_EQ(std::get<msg::StatusLine>((*taken)[0].message).text, "current");
    EXPECT_EQ((*taken)[0].generation, 5u);
    EXPECT_FALSE((*taken)[1].generation.has_value());
    EXPECT_EQ(q.size(), 0u);
}

// Fills the queue with `n` entries: event lines where `is_event(i)`, status lines elsewhere.
template <class F>
void fill(MessageQueue& q, GenerationCounter& gen, std::size_t n, F is_event) {
    for (std::size_t i = 0; i < n; ++i) {
        if (is_event(i)) post_message(q, gen, gen.load(), msg::ServiceEventLine{"line " + shown_uint(i)});
        else post_message(q, gen, gen.load(), msg::StatusLine{"status " + shown_uint(i)});
    }
}

TEST(MessageQueue, BoundTrimsOnlyFromTheTwoHundredFiftySeventhPost) {
    struct Case {
        std::size_t waiting;
        std::size_t after_post;
    };
    // With 256 waiting, the post makes 257, which is over the bound; the trim takes 128 and leaves
    // 129. With 255 waiting the queue just reaches 256 and nothing is dropped.
    for (Case c : {Case{254, 255}, Case{255, 256}, Case{256, 129}}) {
        MessageQueue q;
        GenerationCounter gen{0};
        fill(q, gen, c.waiting, [](std::size_t) { return false; });
        post_message(q, gen, 0, msg::StatusLine{"new"});
        EXPECT_EQ(q.size(), c.after_post) << c.waiting << " waiting";
    }
}

TEST(MessageQueue, TrimDropsEventLinesBeforeResults) {
    // A finished job's pass posts its view and result first, then hundreds of event lines.
    MessageQueue q;
    GenerationCounter gen{0};
    post_message(q, gen, 0, msg::JobView{"j", JobPhase::Succeeded, Ownership::Owned, false});
    post_message(q, gen, 0, msg::JobResult{"j", Json::object()});
    // The counter belongs to no single queue and other tests add to it, so differences are
    // compared, not totals.
    const std::uint64_t lost_before = lost_event_lines.load();
    // A trim leaves 129 entries, so 128 more posts bring the queue to 257 again. After the 513th
    // post the next trim would come at the 641st, past the 602 made here.
    for (int i = 0; i < 300; ++i) {
        post_message(q, gen, 0, msg::LiveEvent{"j", static_cast<std::uint64_t>(i), "k", std::nullopt});
        post_message(q, gen, 0, msg::ServiceEventLine{"line " + shown_int(i)});
    }
    auto taken = take_all(q);
    ASSERT_TRUE(taken);
    EXPECT_LE(taken->size(), MessageQueue::bound);
    ASSERT_GE(taken->size(), 2u);
    EXPECT_TRUE(std::holds_alternative<msg::JobView>((*taken)[0].message));
    EXPECT_TRUE(std::holds_alternative<msg::JobResult>((*taken)[1].message));
    // The newest lines survive, in order.
    const auto& last = std::get<msg::ServiceEventLine>(taken->back().message);
    EXPECT_EQ(last.text, "line 299");
    // 602 posts: trims at the 257th, 385th and 513th, each of 128 event lines, half of
    // them service event lines.
    EXPECT_EQ(taken->size(), 602u - 3 * 128);
    // Live events are dropped along with service event lines but are not counted as lost, hence 64
    // a trim and not 128.
    EXPECT_EQ(lost_event_lines.load() - lost_before, 3u * 64);
}

TEST(MessageQueue, TrimTakesOtherKindsOnlyWhenTooFewEventLinesWait) {
    MessageQueue q;
    GenerationCounter gen{0};
    // 40 event lines spread over 256 entries, the rest status lines.
    fill(q, gen, 256, [](std::size_t i) { return i % 6 == 5 && i < 240; });
    const std::uint64_t lost_before = lost_event_lines.load();
    post_message(q, gen, 0, msg::StatusLine{"new"});
    EXPECT_EQ(lost_event_lines.load() - lost_before, 40u);
    auto taken = take_all(q);
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->size(), 129u);
    EXPECT_EQ(count_kind(*taken, event_line_index), 0u);
    // 88 of the oldest status lines went with the 40 event lines: the oldest kept is
    // the 89th status line posted (index 105 in the filling order).
    EXPECT_EQ(std::get<msg::StatusLine>(taken->front().message).text, "status 105");
    EXPECT_EQ(std::get<msg::StatusLine>(taken->back().message).text, "new");
}

TEST(MessageQueue, PurgeKeepsOnlyRunAndSceneAnswersAndMovesTheGeneration) {
    MessageQueue q;
    GenerationCounter gen{3};
    post_message_ungated(q, msg::RunLoaded{1, Shown("e")});
    post_message(q, gen, 3, msg::CachesLoaded{});
    post_message_ungated(q, msg::ScenePrepared{display_value("x"), 2, ArmSide::B});
    post_message_ungated(q, msg::DemoStep{1, 1});
    post_message_ungated(q, msg::SceneFrameLoaded{"sc", display_value("y"), 2, 1.5, ArmSide::A});
    post_message(q, gen, 3, msg::ServiceEventLine{"l"});
    // The return value is the new generation, not a count: of the six entries three are dropped.
    // DemoStep goes although it was posted ungated, so the kind decides what stays, not the gate.
    EXPECT_EQ(purge_queue(q, gen), 4u);
    EXPECT_EQ(gen.load(), 4u);
    post_message(q, gen, 3, msg::StatusLine{"late answer of the old connection"});
    auto taken = take_all(q);
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->size(), 3u);
    EXPECT_TRUE(std::holds_alternative<msg::RunLoaded>((*taken)[0].message));
    EXPECT_TRUE(std::holds_alternative<msg::ScenePrepared>((*taken)[1].message));
    EXPECT_TRUE(std::holds_alternative<msg::SceneFrameLoaded>((*taken)[2].message));
}

TEST(MessageQueue, PoisonedLockDropsPostsAndStopsTaking) {
    MessageQueue q;
    GenerationCounter gen{0};
    post_message(q, gen, 0, msg::StatusLine{"before"});
    poison_for_test(q);
    post_message(q, gen, 0, msg::StatusLine{"after"});
    // Not even the message queued before the poisoning can be taken; the caller gets no value
    // instead of an empty list.
    EXPECT_FALSE(take_all(q).has_value());
}

// The suite has its own name because GoogleTest runs suites ending in DeathTest first, before
// other tests start threads.
TEST(MessageQueueDeathTest, PurgeOfAPoisonedQueueIsFatal) {
    MessageQueue q;
    GenerationCounter gen{0};
    poison_for_test(q);
    EXPECT_DEATH(purge_queue(q, gen), "message queue poisoned");
}

TEST(MessageQueue, ConcurrentPostersNeverExceedTheBound) {
    MessageQueue q;
    GenerationCounter gen{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) post_message(q, gen, 0, msg::StatusLine{"x"});
        });
    std::size_t taken_total = 0;
    for (int i = 0; i < 50; ++i) {
        auto taken = take_all(q);
        ASSERT_TRUE(taken);
        EXPECT_LE(taken->size(), MessageQueue::bound);
        taken_total += taken->size();
    }
    for (auto& p : posters) p.join();
    EXPECT_LE(q.size(), MessageQueue::bound);
    // How many of the 4000 posts are taken, trimmed or left depends on timing, so the sum is only
    // checked to be above zero.
    EXPECT_GT(taken_total + q.size(), 0u);
}

}  // namespace
}  // namespace lw
