#include "views/home/home_bars.hpp"
#include "workflow/element_ids.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace lw {

namespace {

template <class Button>
void on_click(Button* button, PageContext& context, const char* id) {
    QObject::connect(button, &QPushButton::clicked, button, [&context, id] { context.click(id); });
}

}  // namespace

HomeHeaderBar::HomeHeaderBar(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("home-header"));
    set_panel(Slot::BarBackground, Slot::Border, 0, Edge::Bottom);
    setFixedHeight(46);
    QHBoxLayout* row = kit::hbox(new kit::OverflowRow(this), 12, QMargins(12, 0, 12, 1));
    row_ = row;

    brand_ = new kit::TextLabel(this, QStringLiteral("home-brand"));
    context_line_ = new kit::TextLabel(this, QStringLiteral("home-context"), true);
    // Its whole text when there is room, else cut with "…" down to 80 px; the spacer takes the rest.
    context_line_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    context_line_->setMinimumWidth(80);

    mode_group_ = new QFrame(this);
    mode_group_->setObjectName(QStringLiteral("home-modes"));
    mode_group_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Its 1 px border (painted in apply) lies outside the buttons' row, 1 px from them.
    mode_group_->setContentsMargins(1, 1, 1, 1);
    QHBoxLayout* modes = kit::hbox(mode_group_, 0, QMargins(1, 1, 1, 1));
    const char* ids[3] = {element::mode_replay, element::mode_live, element::mode_compare};
    const char* keys[3] = {"1", "2", "3"};
    const char* labels[3] = {"Replay", "Live", "Compare"};
    for (int i = 0; i < 3; ++i) {
        modes_[i] = new kit::ModeButton(mode_group_, QString::fromLatin1(ids[i]), keys[i], labels[i]);
        modes->addWidget(modes_[i]);
        on_click(modes_[i], context_, ids[i]);
    }

    freshness_ = new kit::TonePill(this, QStringLiteral("live-freshness"));
    live_clock_ = new kit::TextLabel(this, QStringLiteral("live-clock"));
    stop_ = new kit::Chip(this, QString::fromLatin1(element::live_stop));
    on_click(stop_, context_, element::live_stop);
    safety_ = new kit::TonePill(this, QStringLiteral("home-safety"));

    search_ = new kit::Chip(this, QString::fromLatin1(element::palette_open), kit::Chip::Look::Field);
    on_click(search_, context_, element::palette_open);

    runs_ = new kit::Chip(this, QString::fromLatin1(element::home_runs));
    on_click(runs_, context_, element::home_runs);
    details_ = new kit::Chip(this, QString::fromLatin1(element::home_open_inspector));
    on_click(details_, context_, element::home_open_inspector);
    connect_ = new kit::Chip(this, QString::fromLatin1(element::home_connect));
    on_click(connect_, context_, element::home_connect);
    theme_ = new kit::ThemeToggle(this);
    on_click(theme_, context_, element::theme_toggle);

    for (kit::Chip* chip : {search_, stop_, runs_, details_, connect_, static_cast<kit::Chip*>(theme_)})
        chip->set_elide(true);

    row->addWidget(brand_);
    row->addWidget(context_line_);
    row->addWidget(mode_group_);
    row->addWidget(freshness_);
    row->addWidget(live_clock_);
    row->addStretch(1);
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
    kit::set_line(mode_group_, Slot::Border, kit::Line::Around, 6);
    for (std::size_t i = 0; i < 3; ++i) modes_[i]->apply(h.modes[i].selected, h.modes[i].enabled);

    kit::set_visible(freshness_, h.freshness.has_value());
    if (h.freshness) freshness_->apply(h.freshness->text, h.freshness->tone);
    kit::set_visible(live_clock_, h.live_clock.has_value());
    if (h.live_clock) live_clock_->apply(*h.live_clock, Slot::Text, kit::normal_px, 600);
    kit::set_visible(stop_, h.stop.has_value());
    if (h.stop) stop_->apply(h.stop->label, h.stop->active, h.stop->muted);
    safety_->apply(h.safety.text, h.safety.tone);

    search_->apply_field(h.search_text);
    runs_->apply(h.runs.label, h.runs.active, h.runs.muted);
    details_->apply(h.details.label, h.details.active, h.details.muted);
    connect_->apply(h.connect.label, h.connect.active, h.connect.muted);
    theme_->apply();
    fit();
}

void HomeHeaderBar::resizeEvent(QResizeEvent* event) {
    Section::resizeEvent(event);
    fit();
}

void HomeHeaderBar::fit() {
    struct Giver {
        QWidget* widget;
        int whole;  // its width with the whole text
        int least;  // the narrowest it is cut to
        int width = 0;
    };
    std::vector<Giver> givers;
    for (kit::Chip* chip : {search_, stop_, runs_, details_, connect_, static_cast<kit::Chip*>(theme_)})
        if (!chip->isHidden()) givers.push_back({chip, chip->sizeHint().width(), chip->least_width()});
    const int context_whole = context_line_->sizeHint().width();
    // The context line keeps 80 px while the chips give way; only when they are all cut to a
    // letter does it give up the rest, down to its "…".
    constexpr int context_kept = 80;
    const int context_least = std::min(context_kept, context_line_->fontMetrics().horizontalAdvance(QStringLiteral("…")));

    // What the row needs with every text whole.
    const QMargins margins = row_->contentsMargins();
    int needed = margins.left() + margins.right();
    int items = 0;
    for (int i = 0; i < row_->count(); ++i) {
        QWidget* w = row_->itemAt(i)->widget();
        if (!w || w->isHidden()) continue;
        ++items;
        const auto giver = std::find_if(givers.begin(), givers.end(), [w](const Giver& g) { return g.widget == w; });
        needed += w == context_line_ ? std::max(context_whole, context_kept)
                  : giver != givers.end() ? giver->whole
                                          : row_->itemAt(i)->sizeHint().width();
    }
    needed += row_->spacing() * std::max(0, items - 1);
    int short_by = std::max(0, needed - width());

    int context_cut = std::min(short_by, std::max(0, context_whole - context_kept));
    short_by -= context_cut;
    // The chips give way from the widest down: all are held to one cap, the highest that closes
    // the gap, so that the narrow ones keep their whole texts as long as they can.
    const auto taken = [&](int cap) {
        int sum = 0;
        for (const Giver& g : givers) sum += g.whole - std::clamp(cap, g.least, g.whole);
        return sum;
    };
    int low = 0, high = 0;
    for (const Giver& g : givers) high = std::max(high, g.whole);
    while (low < high) {  // the highest cap that takes enough
        const int mid = (low + high + 1) / 2;
        if (taken(mid) >= short_by) low = mid;
        else high = mid - 1;
    }
    const int cap = short_by > 0 ? low : high;
    for (Giver& g : givers) g.width = std::clamp(cap, g.least, g.whole);
    short_by = std::max(0, short_by - taken(cap));
    const int context_width = std::max(context_whole, context_kept) - context_cut;
    context_cut += std::min(short_by, std::max(0, context_width - context_least));

    const auto hold = [](QWidget* w, int min, int max) {
        if (w->minimumWidth() != min) w->setMinimumWidth(min);
        if (w->maximumWidth() != max) w->setMaximumWidth(max);
    };
    if (context_cut > 0) {
        const int width = std::max(context_whole, context_kept) - context_cut;
        hold(context_line_, width, width);
    } else {
        hold(context_line_, context_kept, QWIDGETSIZE_MAX);
    }
    for (const Giver& g : givers) {
        if (g.width < g.whole) hold(g.widget, g.width, g.width);
        else hold(g.widget, 0, QWIDGETSIZE_MAX);
    }
}

HomeFooterBar::HomeFooterBar(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("home-footer"));
    set_panel(Slot::BarBackground, Slot::Border, 0, Edge::Top);
    setFixedHeight(28);
    QHBoxLayout* row = kit::hbox(new kit::OverflowRow(this), 20, QMargins(16, 1, 16, 0));
    row_ = row;
    connection_ = new kit::TextLabel(this, QStringLiteral("home-footer-connection"), true);
    operations_ = new kit::TextLabel(this, QStringLiteral("home-footer-operations"), true);
    source_ = new kit::TextLabel(this, QStringLiteral("home-footer-source"), true);
    status_ = new kit::TextLabel(this, QStringLiteral("home-footer-status"), true);
    no_commands_ = new kit::TextLabel(this, QStringLiteral("home-footer-commands"), true);
    row->addWidget(connection_);
    row->addWidget(operations_);
    row->addWidget(source_);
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
    fit();
}

void HomeFooterBar::resizeEvent(QResizeEvent* event) {
    Section::resizeEvent(event);
    fit();
}

void HomeFooterBar::fit() {
    kit::fit_row(row_, width(),
                 {{status_, 0},
                  {connection_, kit::ellipsis_width(connection_)},
                  {operations_, kit::ellipsis_width(operations_)},
                  {source_, kit::ellipsis_width(source_)},
                  {no_commands_, kit::ellipsis_width(no_commands_)}});
}

}  // namespace lw
