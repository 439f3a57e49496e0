// The home screen's header (brand, context line, mode buttons, live pill and clock, stop chip,
// safety pill, search field, runs, details, connect and theme buttons) and its footer, built
// once and updated from the home frame model.
#pragma once

#include <QFrame>
#include <QPushButton>

#include <array>
#include <optional>
#include <utility>
#include <string>

#include "views/kit/overlay_owner.hpp"
#include "views/kit/kit.hpp"
#include "views/section.hpp"
#include "protocol/enum_rows.hpp"
#include "workflow/modes.hpp"

namespace lw {

// Every header control is whole, in the row or in the header's menu. Where the row cannot
// hold them all, the context line gives way first (down to 80 px); then the controls leave the
// row from its right end (theme, connect, Details, Runs, Search) for the menu that the "⋯" chip
// "home-header-more" opens at the row's end; then the context line leaves; then the brand
// shrinks to "◇"; last the safety pill moves to the menu. The mode group, the freshness pill,
// the live clock and the stop chip always stay in the row. Where everything fits the row is the
// whole header and there is no menu chip.
class HomeHeaderBar : public Section {
    Q_OBJECT
public:
    HomeHeaderBar(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    // The menu of the controls that left the row; shown below the "⋯" chip while open.
    QWidget* menu() const { return menu_; }
    bool menu_open() const;
    void open_menu();
    void close_menu();
    // The menu joins the page's other transient overlays under their one owner.
    void own_menu_by(kit::OverlayOwner* owner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // How the row holds its items: how many of the right-end controls stay (from the left),
    // and whether the context line, the whole brand and the safety pill do.
    struct Fit {
        std::size_t controls = header_control_count;
        bool context = true;
        bool brand = true;
        bool safety = true;
        bool operator==(const Fit&) const = default;
    };
    void fit();
    void place(const Fit& fit);
    void place_menu();
    int brand_width(bool whole) const;
    QHBoxLayout* row_;
    QVBoxLayout* menu_column_;
    kit::TextLabel* brand_;
    kit::TextLabel* context_line_;
    QFrame* mode_group_;
    std::array<kit::ModeButton*, mode_count> modes_{};
    kit::TonePill* freshness_;
    kit::TextLabel* live_clock_;
    kit::Chip* stop_;
    kit::TonePill* safety_;
    std::array<kit::Chip*, header_control_count> controls_{};
    kit::Chip* more_;
    QWidget* menu_;
    kit::OverlayOwner* owner_ = nullptr;
    kit::OverlayOwner::Id menu_id_ = 0;
    Shown brand_text_;
    std::optional<Fit> placed_;
    bool brand_whole_ = true;
    // The header's width and the count of items the row keeps beside the modes when the context
    // line's room was last taken (fit).
    std::pair<int, int> context_room_for_{-1, -1};
    mutable kit::TextWidth brand_width_;
    QFont clock_font_;
    int clock_room_ = 0;
    int clock_form_ = -1;
};

// Every footer text is one line, fitted by the footers' one rule (`kit::fit_footer`): the fixed
// texts are "Local manual operations" and the source, and "No live robot commands" gives way
// last and stays at the right; a cut text carries its whole text in a tooltip.
class HomeFooterBar : public Section {
    Q_OBJECT
public:
    HomeFooterBar(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QHBoxLayout* row_;
    kit::TextLabel* connection_;
    kit::TextLabel* operations_;
    kit::TextLabel* source_;
    kit::TextLabel* status_;
    kit::TextLabel* no_commands_;
};

}  // namespace lw
