// Who moved the page, and what becomes of the keys typed as it moved: one state, kept in the
// Workbench (`panes.mover`), which the apply step, the launchers and the window's key router
// change only through the functions below.
//
// The user's own page, pane and overlay changes are counted. A request whose answer may move
// the page notes the count when it is sent (`ask`); its answer moves the page only while the
// count is the same (the user stayed where they asked from), else it is late: the data it
// brings is applied, the page stays, and the footer says what arrived and where it shows.
//
// The hold, as a table of states × events (tests/core/page_mover_test.cpp walks every cell):
//
//                      Free                               Holding(n)
//   input taken away   Holding(0)                         Holding(n), the pause again
//   answer moved page  Free                               Holding(n), the pause again
//   late answer        Free, late noted                   Holding(n), late noted
//   key                Free, passes (the "not used"       Holding(n+1), taken, the pause again
//                      note goes: the keyboard is used)
//   modifier alone     Free, passes (the note stays)      Holding(n), passes (nothing typed)
//   Escape             Free, passes                       Free, taken; n > 0: "n not used"
//   click              Free                               Free, the click acts; n > 0: "n not used"
//   pause over         Free                               Free; n > 0: "n not used"
//   user moves page    Free, moved_by goes                Free; n > 0: "n not used"
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/panes.hpp"
#include "protocol/display_text.hpp"
#include "protocol/enum_rows.hpp"
#include "scene/clock.hpp"

namespace lw {

// The answers that may move the page, each by the words the footer names it with.
enum class PageAnswer : std::uint8_t { Candidate, Proposal, Plan, Artifact, Workspace, JobResult };

struct PageAnswerRow {
    PageAnswer value;
    Words what;
};
inline constexpr std::array page_answer_rows{
    PageAnswerRow{PageAnswer::Candidate, "The candidate's answer"},
    PageAnswerRow{PageAnswer::Proposal, "The proposal's answer"},
    PageAnswerRow{PageAnswer::Plan, "The simulation plan's answer"},
    PageAnswerRow{PageAnswer::Artifact, "The artifact read"},
    PageAnswerRow{PageAnswer::Workspace, "The workspace's answer"},
    PageAnswerRow{PageAnswer::JobResult, "The job's result"},
};
static_assert(rows_in_enum_order<PageAnswer>(page_answer_rows), "page_answer_rows holds one row per answer, in order");

// An answer that came after the user moved on: what it was and the pane that shows it.
// `subject` names what the pane shows of it (`late_subject`, core/workbench.hpp), taken once the
// answer is applied: when the pane would show something else, the note is no longer true.
struct LateAnswer {
    PageAnswer answer;
    Pane pane;
    std::optional<std::string> subject;
    bool operator==(const LateAnswer&) const = default;
};

struct PageMover {
    // How long the keys are held after the last page change or held key.
    static constexpr std::chrono::milliseconds typing_pause{1500};

    std::uint64_t user_moves = 0;  // the user's page, pane and overlay changes, counted
    std::array<std::uint64_t, page_answer_rows.size()> asked{};  // the count when each was last asked
    // What moved the page here when an answer did ("The proposal's answer opened REVIEW"),
    // until the page changes again.
    Shown moved_by;
    std::optional<Instant> hold_since;  // holding the keys; the pause counts from here
    std::uint32_t held = 0;             // keys taken by the hold
    std::uint32_t unused = 0;           // held by the last hold and not used, said until a key is used
    // Said until its pane is shown, it is asked again, another arrives late or what it brought
    // goes (the change retired or replaced, the workspace changed, another job on view).
    std::optional<LateAnswer> late;

    bool holding() const { return hold_since.has_value(); }
    bool operator==(const PageMover&) const = default;
};

// The user changed the page, the pane or the overlay.
void user_moved_page(PageMover& mover);
// A request whose answer may move the page is sent (a late note of the last one goes).
void ask(PageMover& mover, PageAnswer answer);
// The user has not moved the page since `answer` was asked.
bool user_stayed(const PageMover& mover, PageAnswer answer);
// `answer` would show `pane`, but the user moved on: the footer says so.
void note_late(PageMover& mover, PageAnswer answer, Pane pane);
// A pane is shown: a late answer it shows has been seen.
void pane_seen(PageMover& mover, Pane pane);

// An answer moved the page: while holding, the pause starts again. `input_gone`: it took away
// the input the user was typing into, and the keys are held from now on.
void answer_moved_page(PageMover& mover, bool input_gone, Instant now);
// What a key press is to the hold: a character or a named key (Enter, an arrow) is typed and
// counted; Escape ends the hold; a modifier pressed alone (Shift, Control) types nothing.
enum class KeyPress : std::uint8_t { Typed, Escape, Modifier };
// A key press reaches the window: true when the hold takes it (nothing acts).
bool key_arrives(PageMover& mover, KeyPress key, Instant now);
// A mouse press: the user acts on purpose, the hold ends.
void end_hold(PageMover& mover);
// Ends the hold once the pause has passed with no key; true when it did.
bool pause_over(PageMover& mover, Instant now);

// The footer's status text: while the keys are held, what moved the page and that they are
// held; the keys that a hold took and nobody used; then `late_line` (empty: none) and the
// connection's status line.
Shown footer_status(const PageMover& mover, const Shown& late_line, const Shown& status_line);

}  // namespace lw
