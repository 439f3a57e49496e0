// The home screen's header (brand, context line, mode buttons, live pill and clock, stop chip,
// safety pill, search field, runs, details, connect and theme buttons) and its footer, built
// once and updated from the home frame model.
#pragma once

#include <QFrame>
#include <QPushButton>

#include "views/kit/kit.hpp"
#include "views/section.hpp"

namespace lw {

// Where the header's items do not all fit, the context line gives way first (down to 80 px),
// then the search field and the chips, the widest first, each cut with "…" and its whole
// text in a tooltip; the brand, the mode group, the pills and the clock keep their widths.
// Where everything fits, every item has its whole width.
class HomeHeaderBar : public Section {
    Q_OBJECT
public:
    HomeHeaderBar(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QHBoxLayout* row_;
    kit::TextLabel* brand_;
    kit::TextLabel* context_line_;
    QFrame* mode_group_;
    kit::ModeButton* modes_[3];
    kit::TonePill* freshness_;
    kit::TextLabel* live_clock_;
    kit::Chip* stop_;
    kit::TonePill* safety_;
    kit::Chip* search_;
    kit::Chip* runs_;
    kit::Chip* details_;
    kit::Chip* connect_;
    kit::ThemeToggle* theme_;
};

// Every footer text is one line. Where they do not all fit, the status line gives way first,
// then the connection label, then the fixed texts from the left, each cut with "…" and its
// whole text in a tooltip; "No live robot commands" gives way last and stays at the right.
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
