// The overlay view's frame around one detail pane: header, tab bar, status block, history
// column, the pane column (title, action rows, body) and footer. Built once per window and
// updated from the Workbench on every render while a pane (1 to 13) is shown.
#pragma once

#include <QLabel>
#include <QStackedWidget>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "core/workbench.hpp"
#include "views/kit.hpp"
#include "views/pane_bodies.hpp"
#include "views/section.hpp"

namespace lw {

// A one-line label that, while it holds a click target, reports presses by its element id.
class ClickLine : public kit::TextLabel {
    Q_OBJECT
public:
    ClickLine(QWidget* parent, const QString& id, PageContext& context);
    void set_clickable(bool clickable);
    bool clickable() const { return clickable_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PageContext& context_;
    std::string id_;
    bool clickable_ = false;
};

class OverlayFrameView : public QWidget {
    Q_OBJECT
public:
    OverlayFrameView(QWidget* parent, PageContext& context);
    // `title`: the pane table's title of wb.pane.
    void apply(const Workbench& wb, std::string_view title);
    // The body shown for `pane` (built on first use).
    PaneBody* body(Pane pane);

private:
    kit::Chip* chip(QWidget* parent, const std::string& id);

    PageContext& context_;
    QWidget* header_;
    kit::TextLabel* brand_;
    kit::TextLabel* workspace_;
    kit::Chip* home_;
    kit::Chip* reconnect_;
    kit::ThemeToggle* theme_;
    QWidget* tab_bar_;
    std::vector<kit::Chip*> tabs_;
    kit::TextLabel* status_1_;
    kit::TextLabel* status_2_;
    ClickLine* status_3_;
    std::array<kit::TextLabel*, 2> paired_{};
    QWidget* history_;
    QWidget* pane_column_;
    kit::TextLabel* tools_header_;
    std::unique_ptr<kit::RowPool<kit::Chip>> tools_;
    std::vector<QWidget*> dividers_;
    kit::TextLabel* jobs_header_;
    kit::TextLabel* history_status_;
    std::unique_ptr<kit::RowPool<kit::Chip>> jobs_;
    kit::Chip* more_history_;
    kit::Chip* detail_readonly_;
    kit::Chip* demo_view_;
    kit::TextLabel* demo_note_;
    std::array<kit::Chip*, 4> demo_runs_{};
    kit::Chip* demo_diff_;
    kit::Chip* stream_;
    kit::TextLabel* title_;
    std::array<QWidget*, 2> action_rows_{};
    std::array<std::unique_ptr<kit::RowPool<kit::Chip>>, 2> actions_;
    QStackedWidget* bodies_;
    std::array<PaneBody*, 14> body_by_pane_{};
    QWidget* footer_;
    kit::TextLabel* connection_;
    kit::TextLabel* footer_mode_;
    kit::TextLabel* footer_status_;
};

}  // namespace lw
