// The page mover's hold, every state × every event, as the table in core/page_mover.hpp has it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/page_mover.hpp"

namespace lw {
namespace {

using namespace std::chrono_literals;

const Instant start{};

// held counts the keys taken by the running hold, unused those of a hold that has ended. When a
// hold ends the first is moved to the second, so 2 held become 0 held and 2 unused.
struct State {
    const char* name;
    bool holding;
    std::uint32_t held;
    std::uint32_t unused;
};

// Sets the fields directly instead of replaying events, so a table row does not depend on other
// events working. moved_by is filled in even for free states; the footer must leave it out there.
PageMover in_state(const State& s) {
    PageMover m;
    if (s.holding) m.hold_since = start;
    m.held = s.held;
    m.unused = s.unused;
    m.moved_by = "The proposal's answer opened REVIEW";
    return m;
}

struct Event {
    const char* name;
    // Runs the event 1 s after the hold began (within the pause); answers whether a key was taken.
    std::function<bool(PageMover&)> run;
};

// One row of the expected table. state and event are matched by their text with the names in the
// two lists, so an entry renamed there has to be renamed here too or its rows fail.
struct Cell {
    const char* state;
    const char* event;
    bool holding;
    std::uint32_t held;
    std::uint32_t unused;
    bool taken;
    bool pause_restarted;  // the hold now ends 1.5 s after the event, not after its start
};

TEST(PageMover, EveryStateTimesEveryEventEndsWhereTheTableSays) {
    const State states[] = {
        {"free", false, 0, 0},
        {"free, 3 not used", false, 0, 3},
        {"holding none", true, 0, 0},
        {"holding 2", true, 2, 0},
    };
    // One second lies inside the pause that began at start, so a restarted pause, which ends a
    // second later than the old one, can be told from one that ran on.
    const Instant at = start + 1s;
    // The flag of answer_moved_page says whether the move took an input away from the user. With
    // true it begins a hold or restarts the pause of a running one; with false it restarts a
    // running one but leaves a free mover as it was.
    const Event events[] = {
        {"input taken away", [&](PageMover& m) { answer_moved_page(m, true, at); return false; }},
        {"answer moved page", [&](PageMover& m) { answer_moved_page(m, false, at); return false; }},
        {"late answer", [&](PageMover& m) { note_late(m, PageAnswer::Plan, Pane::SimulationPlan); return false; }},
        {"key", [&](PageMover& m) { return key_arrives(m, KeyPress::Typed, at); }},
        {"Escape", [&](PageMover& m) { return key_arrives(m, KeyPress::Escape, at); }},
        {"modifier alone", [&](PageMover& m) { return key_arrives(m, KeyPress::Modifier, at); }},
        {"click", [&](PageMover& m) { end_hold(m); return false; }},
        {"pause over", [&](PageMover& m) { pause_over(m, start + PageMover::typing_pause); return false; }},
        {"pause not over", [&](PageMover& m) { pause_over(m, at); return false; }},
        {"user moves page", [&](PageMover& m) { user_moved_page(m); return false; }},
    };
    // Under "holding 2" a typed key is taken, makes 3 held and restarts the pause; Escape is taken
    // too, but it ends the hold and is not counted, leaving 2 not used. In a free state no key is
    // taken, and a typed key or Escape clears the note while a lone modifier leaves it.
    const Cell cells[] = {
        {"free", "input taken away", true, 0, 0, false, true},
        {"free", "answer moved page", false, 0, 0, false, false},
        {"free", "late answer", false, 0, 0, false, false},
        {"free", "key", false, 0, 0, false, false},
        {"free", "Escape", false, 0, 0, false, false},
        {"free", "modifier alone", false, 0, 0, false, false},
        {"free", "click", false, 0, 0, false, false},
        {"free", "pause over", false, 0, 0, false, false},
        {"free", "pause not over", false, 0, 0, false, false},
        {"free", "user moves page", false, 0, 0, false, false},
        // The note of keys not used stays until the keyboard is used or another hold begins.
        {"free, 3 not used", "input taken away", true, 0, 0, false, true},
        {"free, 3 not used", "answer moved page", false, 0, 3, false, false},
        {"free, 3 not used", "late answer", false, 0, 3, false, false},
        {"free, 3 not used", "key", false, 0, 0, false, false},
        {"free, 3 not used", "Escape", false, 0, 0, false, false},
        {"free, 3 not used", "modifier alone", false, 0, 3, false, false},
        {"free, 3 not used", "click", false, 0, 3, false, false},
        {"free, 3 not used", "pause over", false, 0, 3, false, false},
        {"free, 3 not used", "pause not over", false, 0, 3, false, false},
        {"free, 3 not used", "user moves page", false, 0, 3, false, false},
        {"holding none", "input taken away", true, 0, 0, false, true},
        {"holding none", "answer moved page", true, 0, 0, false, true},
        {"holding none", "late answer", true, 0, 0, false, false},
        {"holding none", "key", true, 1, 0, true, true},
        {"holding none", "Escape", false, 0, 0, true, false},
        {"holding none", "modifier alone", true, 0, 0, false, false},
        {"holding none", "click", false, 0, 0, false, false},
        {"holding none", "pause over", false, 0, 0, false, false},
        {"holding none", "pause not over", true, 0, 0, false, false},
        {"holding none", "user moves page", false, 0, 0, false, false},
        {"holding 2", "input taken away", true, 2, 0, false, true},
        {"holding 2", "answer moved page", true, 2, 0, false, true},
        {"holding 2", "late answer", true, 2, 0, false, false},
        {"holding 2", "key", true, 3, 0, true, true},
        {"holding 2", "Escape", false, 0, 2, true, false},
        {"holding 2", "modifier alone", true, 2, 0, false, false},
        {"holding 2", "click", false, 0, 2, false, false},
        {"holding 2", "pause over", false, 0, 2, false, false},
        {"holding 2", "pause not over", true, 2, 0, false, false},
        {"holding 2", "user moves page", false, 0, 2, false, false},
    };
    // Four states times ten events make 40 rows, so a new event needs four more rows and a new
    // state ten.
    ASSERT_EQ(std::size(cells), std::size(states) * std::size(events)) << "a cell of the table is missing";
    for (const Cell& cell : cells) {
        SCOPED_TRACE(std::string(cell.state) + " × " + cell.event);
        const State* state = nullptr;
        for (const State& s : states) state = std::string(s.name) == cell.state ? &s : state;
        const Event* event = nullptr;
        for (const Event& e : events) event = std::string(e.name) == cell.event ? &e : event;
        ASSERT_TRUE(state && event);
        PageMover m = in_state(*state);
        EXPECT_EQ(event->run(m), cell.taken);
        EXPECT_EQ(m.holding(), cell.holding);
        EXPECT_EQ(m.held, cell.held);
        EXPECT_EQ(m.unused, cell.unused);
        if (!cell.holding) continue;
        // The pause counts from the last page change or held key.
        PageMover later = m;
        // pause_over ends the hold when its time has come and answers whether it did, which is why
        // it runs on a copy. With a pause of 1.5 s, a hold not restarted ends at 1.5 s; one
        // restarted at 1 s is still on then and ends at 2.5 s.
        EXPECT_EQ(pause_over(later, start + PageMover::typing_pause), !cell.pause_restarted);
        if (cell.pause_restarted) {
            EXPECT_TRUE(pause_over(later, at + PageMover::typing_pause));
        }
    }
}

// What the footer says in each state: the hold with what moved the page, the keys not used, a
// late answer, each before the status line.
TEST(PageMover, TheFooterSaysTheHoldTheKeysNotUsedAndTheLateAnswer) {
    struct Case {
        State state;
        Shown late;
        const char* footer;
    };
    // An empty late text adds no part to the footer. The 4 held keys are not counted in the text
    // while the hold runs; a number appears once keys were not used, with 1 key and 12 keys worded
    // differently.
    const Case cases[] = {
        {{"free", false, 0, 0}, "", "Connected"},
        {{"holding", true, 4, 0}, "", "The proposal's answer opened REVIEW · keys held until a click, Escape or a pause · Connected"},
        {{"free, 1 not used", false, 0, 1}, "", "1 key typed as the page moved was held and not used · Connected"},
        {{"free, 12 not used", false, 0, 12}, "", "12 keys typed as the page moved were held and not used · Connected"},
        {{"free", false, 0, 0}, "The plan's answer arrived", "The plan's answer arrived · Connected"},
        {{"holding", true, 0, 0}, "The plan's answer arrived",
         "The proposal's answer opened REVIEW · keys held until a click, Escape or a pause · The plan's answer arrived · Connected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.footer);
        EXPECT_EQ(footer_status(in_state(c.state), c.late, "Connected"), c.footer);
    }
}

// A request notes the user's moves when it is sent: its answer finds the user where they asked
// from until they change the page, the pane or an overlay; asking again starts from there.
TEST(PageMover, AnAnswerFindsTheUserStayedUntilTheyMove) {
    PageMover m;
    ask(m, PageAnswer::Plan);
    EXPECT_TRUE(user_stayed(m, PageAnswer::Plan));
    user_moved_page(m);
    EXPECT_FALSE(user_stayed(m, PageAnswer::Plan));
    EXPECT_TRUE(m.moved_by.empty());
    ask(m, PageAnswer::Plan);
    EXPECT_TRUE(user_stayed(m, PageAnswer::Plan));
    // The user has moved once and the proposal was never requested here, so the second plan
    // request must not count for it.
    EXPECT_FALSE(user_stayed(m, PageAnswer::Proposal)) << "each answer counts from its own request";
    note_late(m, PageAnswer::Proposal, Pane::Review);
    // Seeing some other pane leaves the note; it goes when the pane it names is seen.
    pane_seen(m, Pane::Editor);
    EXPECT_TRUE(m.late.has_value());
    pane_seen(m, Pane::Review);
    EXPECT_FALSE(m.late.has_value());
    // Noted again because seeing REVIEW just took the first note; without one the next checks
    // would prove nothing.
    note_late(m, PageAnswer::Proposal, Pane::Review);
    ask(m, PageAnswer::Plan);
    EXPECT_TRUE(m.late.has_value()) << "another request leaves the note";
    ask(m, PageAnswer::Proposal);
    EXPECT_FALSE(m.late.has_value()) << "the same request asked again takes it";
}

}  // namespace
}  // namespace lw
