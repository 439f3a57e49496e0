// The overlay view's bars: the header (brand, workspace line, Home, Reconnect, theme), the
// tab bar (the six pane tabs and the retained diagnostic) and the footer (connection, mode,
// status line). Each is built once and updated from the overlay frame model.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "views/kit/kit.hpp"
#include "views/model/overlay/overlay_frame.hpp"
#include "views/section.hpp"
#include "views/kit/slot_fill.hpp"

namespace lw {

// A chip whose click runs the listener of the element id in `key` (see row_keys.hpp).
kit::Chip* click_chip(QWidget* parent, const std::string& key, PageContext& context);

// The element ids of a list of chips, as pool keys.
std::vector<std::string> chip_keys(const std::vector<home::Chip>& chips);

class OverlayHeader : public SlotFill {
    Q_OBJECT
public:
    OverlayHeader(QWidget* parent, PageContext& context);
    void apply(const OverlayFrameModel& m);

private:
    kit::TextLabel* brand_;
    kit::TextLabel* workspace_;
    kit::Chip* home_;
    kit::Chip* reconnect_;
    kit::ThemeToggle* theme_;
};

class OverlayTabBar : public SlotFill {
    Q_OBJECT
public:
    OverlayTabBar(QWidget* parent, PageContext& context);
    void apply(const OverlayFrameModel& m);

private:
    std::vector<kit::Chip*> tabs_;
};

// One line of texts fitted by the footers' one rule (`kit::fit_footer`), the mode its one fixed
// text; a cut text carries its whole text in a tooltip.
class OverlayFooter : public SlotFill {
    Q_OBJECT
public:
    explicit OverlayFooter(QWidget* parent);
    void apply(const OverlayFrameModel& m);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QHBoxLayout* row_;
    kit::TextLabel* connection_;
    kit::TextLabel* mode_;
    kit::TextLabel* status_;
};

}  // namespace lw
