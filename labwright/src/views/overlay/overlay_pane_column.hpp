// The overlay view's pane column: the pane title, the pane's action rows and the body of
// the shown pane (each body built when its pane is first shown).
#pragma once

#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "core/workbench.hpp"
#include "views/kit/kit.hpp"
#include "views/model/overlay/pane_actions.hpp"
#include "views/overlay/pane_body.hpp"
#include "views/section.hpp"
#include "views/kit/slot_fill.hpp"

namespace lw {

class OverlayPaneColumn : public SlotFill {
    Q_OBJECT
public:
    OverlayPaneColumn(QWidget* parent, PageContext& context);
    // `title`: the pane table's title of wb.panes.pane.
    void apply(const Workbench& wb, const Shown& title);
    // The body shown for `pane` (built on first use).
    PaneBody* body(Pane pane);
    // Shows these action rows under the title, one row of chips each, and hides the rest.
    void apply_actions(const std::vector<ActionRow>& rows);

private:
    // One more action row under the title and those before it.
    void add_action_row();

    PageContext& context_;
    kit::TextLabel* title_;
    QVBoxLayout* column_;
    // As many as the most rows a pane has shown yet.
    std::vector<QWidget*> action_rows_;
    std::vector<std::unique_ptr<kit::RowPool<kit::Chip>>> actions_;
    QStackedWidget* bodies_;
    std::array<PaneBody*, pane_count> body_by_pane_{};
};

}  // namespace lw
