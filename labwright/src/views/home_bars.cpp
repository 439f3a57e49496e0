/*
 * Builds the home page's header and footer bars and shows a frame in them. Each constructor makes
 * its widgets once and lays them out in an OverflowRow; apply then changes only texts, colours and
 * visibility, so it can run for frame after frame without rebuilding or reconnecting anything.
 * Data flows in through the HomeFrame alone, since the Workbench argument is unused. Clicks flow
 * out as string ids handed to the PageContext. Parts the frame may lack are hidden, not removed.
 */
#include "views/home_bars.hpp"

#include <string>

namespace lw {

namespace {

// Both the context and the id are kept by address, so they must outlive the button; callers here
// pass string literals as ids. The button is also the connection's context object, so the
// connection ends with it.
template <class Button>
void on_click(Button* button, PageContext& context, const char* id) {
    QObject::connect(button, &QPushButton::clicked, button, [&context, id] { context.click(id); });
}

}  // namespace

HomeHeaderBar::HomeHeaderBar(QWidget* parent, PageContext& context) : Section(parent, context) {
    // Set before the OverflowRow is made, which derives its own object name from the bar's:
    // "home-header-row".
    setObjectName(QStringLiteral("home-header"));
    set_panel(Slot::BarBackground, Slot::Border, 0, Edge::Bottom);
    setFixedHeight(46);
    // The bottom margin of 1 px keeps the widgets off the border line along that edge, leaving
    // them 45 of the 46 px. Widgets are created on the bar, but adding them to this layout moves
    // them under the OverflowRow.
    QHBoxLayout* row = kit::hbox(new kit::OverflowRow(this), 12, QMargins(12, 0, 12, 1));

    brand_ = new kit::TextLabel(this, QStringLiteral("home-brand"));
    context_line_ = new kit::TextLabel(this, QStringLiteral("home-context"), true);
    // Its whole text when there is room, else cut with "…" down to 80 px; the spacer takes the rest.
    context_line_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // An eliding label gives 0 as its least width, so without this floor a narrow bar could
    // squeeze the context line away entirely.
    context_line_->setMinimumWidth(80);

    mode_group_ = new QFrame(this);
    mode_group_->setObjectName(QStringLiteral("home-modes"));
    mode_group_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The 1 px margins keep the mode buttons inside the group's border, which apply draws by style
    // sheet.
    QHBoxLayout* modes = kit::hbox(mode_group_, 0, QMargins(1, 1, 1, 1));
    // The index ties these three arrays, modes_ and the frame's h.modes together: a change of
    // order here must be made in the frame's modes as well.
    const char* ids[3] = {"mode-replay", "mode-live", "mode-compare"};
    const char* keys[3] = {"1", "2", "3"};
    const char* labels[3] = {"Replay", "Live", "Compare"};
    for (int i = 0; i < 3; ++i) {
        modes_[i] = new kit::ModeButton(mode_group_, QString::fromLatin1(ids[i]), keys[i], labels[i]);
        modes->addWidget(modes_[i]);
        // The local array ends with the constructor, but the handler keeps the literal's address,
        // not the array's.
        on_click(modes_[i], context_, ids[i]);
    }

    freshness_ = new kit::TonePill(this, QStringLiteral("live-freshness"));
    live_clock_ = new kit::TextLabel(this, QStringLiteral("live-clock"));
    stop_ = new kit::Chip(this, QStringLiteral("live-stop"));
    on_click(stop_, context_, "live-stop");
    safety_ = new kit::TonePill(this, QStringLiteral("home-safety"));

    search_ = new QPushButton(this);
    search_->setObjectName(QStringLiteral("palette-open"));
    search_->setFocusPolicy(Qt::NoFocus);
    search_->setCursor(Qt::PointingHandCursor);
    on_click(search_, context_, "palette-open");

    runs_ = new kit::Chip(this, QStringLiteral("home-runs"));
    on_click(runs_, context_, "home-runs");
    details_ = new kit::Chip(this, QStringLiteral("home-open-inspector"));
    on_click(details_, context_, "home-open-inspector");
    connect_ = new kit::Chip(this, QStringLiteral("home-connect"));
    on_click(connect_, context_, "home-connect");
    theme_ = new kit::ThemeToggle(this);
    on_click(theme_, context_, "theme-toggle");

    row->addWidget(brand_);
    row->addWidget(context_line_);
    row->addWidget(mode_group_);
    row->addWidget(freshness_);
    row->addWidget(live_clock_);
    row->addStretch(1);
    // The casts give the braced list one element type; a range-for cannot deduce it from different
    // pointer types.
    for (QWidget* w : {static_cast<QWidget*>(stop_), static_cast<QWidget*>(safety_), static_cast<QWidget*>(search_),
                       static_cast<QWidget*>(runs_), static_cast<QWidget*>(details_), static_cast<QWidget*>(connect_),
                       static_cast<QWidget*>(theme_)})
        row->addWidget(w);
}

void HomeHeaderBar::apply(const Workbench&, const frame::HomeFrame& frame) {
    const frame::HomeHeader& h = frame.header;
    repaint_panel();
    brand_->apply(h.brand, Slot::Text, kit::normal_px, 700);
    context_line_->apply(h.context_line, Slot::SecondaryText, kit::normal_px);
    // The #home-modes selector keeps the border off the buttons and labels inside, which a bare
    // rule would reach too. The colour is part of the string, so a theme change yields a new sheet
    // while an unchanged one is not set again.
    kit::set_style(mode_group_, QStringLiteral("#home-modes { border: 1px solid %1; border-radius: 6px; background: transparent; }")
                                    .arg(kit::css(Slot::Border)));
    for (std::size_t i = 0; i < 3; ++i) modes_[i]->apply(h.modes[i].selected, h.modes[i].enabled);

    // An optional part is read only when the frame has it. Otherwise its widget is hidden and
    // keeps its last text, and the row closes up over its place.
    kit::set_visible(freshness_, h.freshness.has_value());
    if (h.freshness) freshness_->apply(h.freshness->text, h.freshness->tone);
    kit::set_visible(live_clock_, h.live_clock.has_value());
    if (h.live_clock) live_clock_->apply(*h.live_clock, Slot::Text, kit::normal_px, 600);
    kit::set_visible(stop_, h.stop.has_value());
    if (h.stop) stop_->apply(h.stop->label, h.stop->active, h.stop->muted);
    safety_->apply(h.safety.text, h.safety.tone);

    kit::set_button_text(search_, h.search_text);
    // The first arg call fills %1 to %3 with strings in one go; %4 is then the lowest marker left
    // and takes the number.
    kit::set_style(search_, QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                           " padding: 4px 12px; font-size: %4px; }")
                                .arg(kit::css(Slot::PanelBackground), kit::css(Slot::SecondaryText),
                                     kit::css(Slot::Border))
                                .arg(kit::normal_px));
    runs_->apply(h.runs.label, h.runs.active, h.runs.muted);
    details_->apply(h.details.label, h.details.active, h.details.muted);
    connect_->apply(h.connect.label, h.connect.active, h.connect.muted);
    // Takes nothing from the frame: the toggle picks its label from the current theme.
    theme_->apply();
}

HomeFooterBar::HomeFooterBar(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("home-footer"));
    set_panel(Slot::BarBackground, Slot::Border, 0, Edge::Top);
    setFixedHeight(28);
    // Here the border is at the top, so the spare 1 px is there.
    QHBoxLayout* row = kit::hbox(new kit::OverflowRow(this), 20, QMargins(16, 1, 16, 0));
    connection_ = new kit::TextLabel(this, QStringLiteral("home-footer-connection"));
    operations_ = new kit::TextLabel(this, QStringLiteral("home-footer-operations"));
    source_ = new kit::TextLabel(this, QStringLiteral("home-footer-source"));
    status_ = new kit::TextLabel(this, QStringLiteral("home-footer-status"), true);
    no_commands_ = new kit::TextLabel(this, QStringLiteral("home-footer-commands"));
    row->addWidget(connection_);
    row->addWidget(operations_);
    row->addWidget(source_);
    // The only label with stretch and the only one that elides: it takes the width the others
    // leave and is cut first when the bar is narrow.
    row->addWidget(status_, 1);
    row->addWidget(no_commands_);
}

void HomeFooterBar::apply(const Workbench&, const frame::HomeFrame& frame) {
    const frame::HomeFooter& f = frame.footer;
    repaint_panel();
    connection_->apply(f.connection.text, f.connection.slot);
    operations_->apply(f.operations.text, f.operations.slot);
    kit::set_visible(source_, f.source.has_value());
    if (f.source) source_->apply(f.source->text, f.source->slot);
    status_->apply(f.status.text, f.status.slot);
    no_commands_->apply(f.no_commands.text, f.no_commands.slot);
}

}  // namespace lw
