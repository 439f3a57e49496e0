#include "views/model/home/footer_status.hpp"

#include "workflow/actions.hpp"

namespace lw {

namespace {

// Where the user finds a pane: its key where one shows it, its tab, or its title.
Shown way_to(Pane pane) {
    if (pane == Pane::Editor) return "Editor (" + key_hint(Action::ShowEditor) + ")";
    if (pane == Pane::Review) return "Review diff (" + key_hint(Action::ShowReview) + ")";
    const PaneRow& row = pane_row(pane);
    if (row.tab.position != 0) return "the " + Shown(row.tab.label) + " tab";
    const Shown title = row.title;
    return title.piece(0, title.str().find(" · "));
}

}  // namespace

Shown late_answer_line(const LateAnswer& late) {
    return Shown(row_of(page_answer_rows, late.answer).what) + " arrived · " + way_to(late.pane) + " shows it";
}

Shown footer_status_line(const Workbench& wb) {
    const PageMover& mover = wb.panes.mover;
    const Shown late = late_note_stands(wb) ? late_answer_line(*mover.late) : Shown();
    return footer_status(mover, late, wb.connection.status_line.text());
}

}  // namespace lw
