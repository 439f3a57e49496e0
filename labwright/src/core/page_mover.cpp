/*
 * Decides whether an answer may still move the page and whether a key press is swallowed. A set
 * hold_since is the holding state, and release is the one way out of it, for a click, Escape, a
 * pause and a user's page move alike. ask must run when the request is sent, since user_stayed
 * compares the count stored there with the current one. The time is passed in, so no function here
 * reads a clock.
 */
#include "core/page_mover.hpp"

#include <cstddef>

namespace lw {

namespace {

std::size_t slot(PageAnswer answer) { return static_cast<std::size_t>(answer); }

// The hold ends; what it took and nobody used is said until the keyboard is used again.
void release(PageMover& mover) {
    if (!mover.holding()) return;
    mover.hold_since.reset();
    if (mover.held > 0) mover.unused = mover.held;
    mover.held = 0;
}

}  // namespace

void user_moved_page(PageMover& mover) {
    ++mover.user_moves;
    mover.moved_by = Shown();
    release(mover);
}

void ask(PageMover& mover, PageAnswer answer) {
    mover.asked[slot(answer)] = mover.user_moves;
    // Asked again: the new answer says for itself where it goes.
    if (mover.late && mover.late->answer == answer) mover.late.reset();
}

// Asked at count 3, an answer finds the user gone once the count is 4. One that was never asked
// reads as stayed while user_moves is still 0, because asked starts as zeros.
bool user_stayed(const PageMover& mover, PageAnswer answer) { return mover.asked[slot(answer)] == mover.user_moves; }

void note_late(PageMover& mover, PageAnswer answer, Pane pane) { mover.late = LateAnswer{answer, pane, std::nullopt}; }

void pane_seen(PageMover& mover, Pane pane) {
    if (mover.late && mover.late->pane == pane) mover.late.reset();
}

void answer_moved_page(PageMover& mover, bool input_gone, Instant now) {
    if (!input_gone && !mover.holding()) return;
    if (!mover.holding()) {
        mover.held = 0;
        mover.unused = 0;
    }
    mover.hold_since = now;
}

bool key_arrives(PageMover& mover, KeyPress key, Instant now) {
    // Tested before the hold, so Shift alone neither clears the unused note nor restarts the
    // pause.
    if (key == KeyPress::Modifier) return false;
    if (!mover.holding()) {
        mover.unused = 0;
        return false;
    }
    if (key == KeyPress::Escape) {
        release(mover);
    } else {
        ++mover.held;
        mover.hold_since = now;
    }
    return true;
}

void end_hold(PageMover& mover) { release(mover); }

bool pause_over(PageMover& mover, Instant now) {
    // The holding test comes first because hold_since may be dereferenced only when set. At 1499
    // ms after the last restart the hold goes on; at 1500 ms it ends.
    if (!mover.holding() || now - *mover.hold_since < PageMover::typing_pause) return false;
    release(mover);
    return true;
}

Shown footer_status(const PageMover& mover, const Shown& late_line, const Shown& status_line) {
    Shown text;
    // Empty parts are skipped before the separator is added, so the text never starts or ends with
    // a stray one.
    const auto add = [&](const Shown& part) {
        if (part.empty()) return;
        if (!text.empty()) text += " · ";
        text += part;
    };
    if (mover.holding()) {
        add(mover.moved_by);
        add("keys held until a click, Escape or a pause");
    } else if (mover.unused == 1) {
        add("1 key typed as the page moved was held and not used");
    } else if (mover.unused > 1) {
        add(shown_uint(mover.unused) + " keys typed as the page moved were held and not used");
    }
    add(late_line);
    add(status_line);
    return text;
}

}  // namespace lw
