#include "views/home/home_bars.hpp"
#include "workflow/actions.hpp"
#include "workflow/element_ids.hpp"

#include <QFontMetricsF>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace lw {

namespace {

template <class Button>
void on_click(Button* button, PageContext& context, const char* id) {
    QObject::connect(button, &QPushButton::clicked, button, [&context, id] { context.click(id); });
}

}  // namespace

namespace {

constexpr const char* more_id = "home-header-more";

// How one right-end control's widget is made and how its model sets it; its id and tooltip key
// are its row in home_frame.hpp.
struct HeaderControlWidget {
    HeaderControl value;
    kit::Chip* (*make)(QWidget* parent, const char* id);
    void (*apply)(kit::Chip* chip, const frame::ChipModel& model);
};

kit::Chip* plain_chip(QWidget* parent, const char* id) { return new kit::Chip(parent, QString::fromLatin1(id)); }
void apply_chip(kit::Chip* chip, const frame::ChipModel& m) { chip->apply(m.label, m.active, m.muted); }

constexpr std::array header_control_widgets{
    HeaderControlWidget{HeaderControl::Search,
                        [](QWidget* parent, const char* id) { return new kit::Chip(parent, QString::fromLatin1(id), kit::Chip::Look::Field); },
                        [](kit::Chip* chip, const frame::ChipModel& m) { chip->apply_field(m.label); }},
    HeaderControlWidget{HeaderControl::Runs, plain_chip, apply_chip},
    HeaderControlWidget{HeaderControl::Details, plain_chip, apply_chip},
    HeaderControlWidget{HeaderControl::Connect,
                        [](QWidget* parent, const char* id) {
                            kit::Chip* chip = plain_chip(parent, id);
                            chip->keep_room_of({Shown(connect_labels[0]), Shown(connect_labels[1])});
                            return chip;
                        },
                        apply_chip},
    HeaderControlWidget{HeaderControl::Theme,
                        [](QWidget* parent, const char*) -> kit::Chip* { return new kit::ThemeToggle(parent); },
                        [](kit::Chip* chip, const frame::ChipModel&) { static_cast<kit::ThemeToggle*>(chip)->apply(); }},
};
static_assert(rows_in_enum_order<HeaderControl>(header_control_widgets), "one widget row per header control, in header order");
constexpr Words brand_mark = "◇";
constexpr int context_least = 80;  // the context line has this much or leaves the row
// The most the context line takes where the row has more room: a longer text is cut with "…".
constexpr int context_most = 360;

// The open header menu: the controls that left the row, in header order, on a panel.
class HeaderMenu : public QWidget {
public:
    explicit HeaderMenu(QWidget* page) : QWidget(page) {
        setObjectName(QStringLiteral("home-header-menu"));
        hide();
    }
protected:
    void paintEvent(QPaintEvent*) override { look_.paint(this); }

private:
    kit::PanelLook look_{Slot::PanelBackground, Slot::Border, 8};
};

// The form of a clock text: 0 for "elapsed unreported", else the count of its whole-second
// digits, at least 4 (so "T+5.6 s" reserves up to "T+9999.9 s").
int clock_form(const Shown& shown) {
    if (shown == Shown(frame::live_clock_unreported)) return 0;
    const std::string& text = shown.str();
    const std::size_t digits = text.find('.') == std::string::npos ? 0 : text.find('.') - 2;
    return std::max(4, static_cast<int>(digits));
}

// The width of the widest text of the clock's form: "elapsed unreported" before the job reports
// running, after it the widest elapsed time of that many digits, whichever the digits. The
// clock then moves nothing as it ticks, and is never squeezed below a text it shows.
int clock_room(const QFont& font, int form) {
    const QFontMetricsF metrics(font);
    if (form == 0) return static_cast<int>(std::ceil(metrics.horizontalAdvance(kit::qstr(frame::live_clock_unreported)))) + 1;
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QString d(QLatin1Char{digit});
        widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral("T+") + d.repeated(form) + QStringLiteral(".") + d +
                                                            QStringLiteral(" s")));
    }
    return static_cast<int>(std::ceil(widest)) + 1;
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
    // As wide as the row's room gives it, from 80 px up to context_most, whatever its text (fit):
    // the connect answer and a chosen run change the text, and the mode buttons beside it stay
    // where they are. A text wider than its room is cut with "…"; the spacer takes the rest.
    context_line_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    context_line_->setFixedWidth(context_least);

    mode_group_ = new QFrame(this);
    mode_group_->setObjectName(QStringLiteral("home-modes"));
    mode_group_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Its 1 px border (painted in apply) lies outside the buttons' row, 1 px from them.
    mode_group_->setContentsMargins(1, 1, 1, 1);
    QHBoxLayout* modes = kit::hbox(mode_group_, 0, QMargins(1, 1, 1, 1));
    for (const ModeRow& row : mode_rows) {
        kit::ModeButton*& button = modes_[static_cast<std::size_t>(row.value)];
        button = new kit::ModeButton(mode_group_, QString::fromLatin1(row.id), key_hint(row.action), Shown(row.label));
        modes->addWidget(button);
        on_click(button, context_, row.id);
    }

    freshness_ = new kit::TonePill(this, QStringLiteral("live-freshness"));
    // The pill keeps the room of its widest text, the stale one up to four digits of seconds
    // (whichever the digits), so its flips move neither Stop nor what the ⋯ menu takes.
    std::vector<Shown> pill_texts{Shown(frame::live_fresh)};
    for (const Shown& digits : {Shown("0000"), Shown("1111"), Shown("2222"), Shown("3333"), Shown("4444"), Shown("5555"),
                                Shown("6666"), Shown("7777"), Shown("8888"), Shown("9999")})
        pill_texts.push_back(frame::live_stale(digits));
    freshness_->keep_room_of(pill_texts);
    live_clock_ = new kit::TextLabel(this, QStringLiteral("live-clock"));
    live_clock_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Its room is as wide as "elapsed unreported": a shorter time reads at the room's left.
    live_clock_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    stop_ = new kit::Chip(this, QString::fromLatin1(element::live_stop));
    on_click(stop_, context_, element::live_stop);
    safety_ = new kit::TonePill(this, QStringLiteral("home-safety"));

    for (const HeaderControlRow& r : header_control_rows) {
        kit::Chip*& chip = controls_[static_cast<std::size_t>(r.value)];
        chip = row_of(header_control_widgets, r.value).make(this, r.id);
        on_click(chip, context_, r.id);
    }

    more_ = new kit::Chip(this, QString::fromLatin1(more_id));
    more_->set_tip(QStringLiteral("More"));
    QObject::connect(more_, &QPushButton::clicked, this, [this] { menu_open() ? close_menu() : open_menu(); });
    menu_ = new HeaderMenu(parent);
    menu_column_ = kit::vbox(menu_, 6, QMargins(8, 8, 8, 8));
    // An entry does what the control does in the row, and closes the menu.
    for (kit::Chip* chip : controls_)
        QObject::connect(chip, &QPushButton::clicked, this, [this, chip] {
            if (menu_->isAncestorOf(chip)) close_menu();
        });

    row->addWidget(brand_);
    row->addWidget(context_line_);
    row->addWidget(mode_group_);
    row->addWidget(freshness_);
    row->addWidget(live_clock_);
    row->addStretch(1);
    row->addWidget(stop_);
    row->addWidget(safety_);
    for (kit::Chip* chip : controls_) row->addWidget(chip);
    row->addWidget(more_);
    more_->hide();
    placed_ = Fit{};
}

void HomeHeaderBar::apply(const Workbench&, const frame::HomeFrame& frame) {
    const frame::HomeHeader& h = frame.header;
    brand_text_ = h.brand;
    brand_->apply(brand_whole_ ? brand_text_ : Shown(brand_mark), Slot::Text, kit::normal_px, 700);
    context_line_->apply(h.context_line, Slot::SecondaryText, kit::normal_px);
    kit::set_line(mode_group_, Slot::Border, kit::Line::Around, 6);
    for (std::size_t i = 0; i < mode_count; ++i) modes_[i]->apply(h.modes[i].selected, h.modes[i].enabled);

    kit::set_visible(freshness_, h.freshness.has_value());
    if (h.freshness) freshness_->apply(h.freshness->text, h.freshness->tone);
    kit::set_visible(live_clock_, h.live_clock.has_value());
    if (h.live_clock) {
        live_clock_->apply(*h.live_clock, Slot::Text, kit::normal_px, 600);
        const int form = clock_form(*h.live_clock);
        if (clock_font_ != live_clock_->font() || clock_room_ == 0 || clock_form_ != form) {
            clock_font_ = live_clock_->font();
            clock_form_ = form;
            // One room for "elapsed unreported" and the times after it, so the first running
            // sample moves nothing beside the clock.
            clock_room_ = std::max(clock_room(clock_font_, 0), clock_room(clock_font_, std::max(form, 4)));
        }
        if (live_clock_->minimumWidth() != clock_room_) live_clock_->setMinimumWidth(clock_room_);
    }
    kit::set_visible(stop_, h.stop.has_value());
    if (h.stop) stop_->apply(h.stop->label, h.stop->active, h.stop->muted);
    safety_->apply(h.safety.text, h.safety.tone);

    for (const HeaderControlRow& r : header_control_rows) {
        kit::Chip* chip = controls_[static_cast<std::size_t>(r.value)];
        row_of(header_control_widgets, r.value).apply(chip, h.control(r.value));
        // The key as the search field shows its own: "Runs  g".
        const Shown key = r.tooltip_key ? key_hint(*r.tooltip_key) : Shown();
        if (!key.str().empty()) chip->set_tip(chip->text() + QStringLiteral("  ") + kit::qstr(key));
    }
    more_->apply("⋯", menu_open(), false);
    fit();
}

void HomeHeaderBar::resizeEvent(QResizeEvent* event) {
    Section::resizeEvent(event);
    fit();
}

int HomeHeaderBar::brand_width(bool whole) const {
    const QString text = kit::qstr(whole ? brand_text_ : Shown(brand_mark));
    // The label's own measure when it shows that text; else the text's width, a pixel over.
    if (brand_->text() == text) return brand_->sizeHint().width();
    return brand_width_.advance(brand_->font(), text) + 1;
}

void HomeHeaderBar::fit() {
    // Widths as the row's layout takes them: the size hint, at least the minimum.
    const auto width_of = [](const QWidget* w) { return w->sizeHint().expandedTo(w->minimumSize()).width(); };
    int kept = width_of(mode_group_);
    int kept_items = 1;
    for (QWidget* w : {static_cast<QWidget*>(freshness_), static_cast<QWidget*>(live_clock_), static_cast<QWidget*>(stop_)})
        if (!w->isHidden()) {
            kept += width_of(w);
            ++kept_items;
        }
    const QMargins margins = row_->contentsMargins();
    const auto needed = [&](const Fit& f) {
        int sum = margins.left() + margins.right() + brand_width(f.brand) + kept;
        int items = 1 + kept_items;
        const auto add = [&](int width) {
            sum += width;
            ++items;
        };
        if (f.context) add(context_least);
        if (f.safety) add(width_of(safety_));
        for (std::size_t i = 0; i < f.controls; ++i) add(width_of(controls_[i]));
        if (f.controls < header_control_count || !f.safety) add(width_of(more_));
        return sum + row_->spacing() * (items - 1);
    };
    Fit f;
    while (needed(f) > width()) {
        if (f.controls > 0) --f.controls;
        else if (f.context) f.context = false;
        else if (f.brand) f.brand = false;
        else if (f.safety) f.safety = false;
        else break;
    }
    if (f.context) {
        // A new width, or another set of items beside the modes (a mode change), takes the room
        // as it is now; a pill or clock that changes its text while they stay only takes room
        // back where the row no longer holds it.
        const int room = std::clamp(width() - needed(f) + context_least, context_least, context_most);
        const std::pair<int, int> now{width(), kept_items};
        if (now != context_room_for_ || room < context_line_->minimumWidth()) {
            context_room_for_ = now;
            if (context_line_->minimumWidth() != room) context_line_->setFixedWidth(room);
        }
    }
    place(f);
    if (menu_open()) place_menu();
}

void HomeHeaderBar::place(const Fit& f) {
    if (f.brand != brand_whole_) {
        brand_whole_ = f.brand;
        brand_->apply(brand_whole_ ? brand_text_ : Shown(brand_mark), Slot::Text, kit::normal_px, 700);
    }
    kit::set_visible(context_line_, f.context);
    if (placed_ == f) return;
    placed_ = f;
    const auto take = [this](QWidget* w) {
        row_->removeWidget(w);
        menu_column_->removeWidget(w);
    };
    take(safety_);
    for (kit::Chip* chip : controls_) take(chip);
    row_->removeWidget(more_);
    int at = row_->indexOf(stop_) + 1;
    if (f.safety) row_->insertWidget(at++, safety_);
    else menu_column_->addWidget(safety_, 0, Qt::AlignLeft);
    for (std::size_t i = 0; i < header_control_count; ++i) {
        const bool in_row = i < f.controls;
        kit::Chip* chip = controls_[i];
        if (in_row) row_->insertWidget(at++, chip);
        else menu_column_->addWidget(chip);
        // In the menu an entry takes the menu's width, its label at the left.
        chip->setSizePolicy(in_row ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
        chip->set_label_alignment(in_row ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    const bool menu_used = f.controls < header_control_count || !f.safety;
    row_->insertWidget(at, more_);
    // Moved to another parent, a widget is hidden until shown again.
    safety_->setVisible(true);
    for (kit::Chip* chip : controls_) chip->setVisible(true);
    kit::set_visible(more_, menu_used);
    if (!menu_used) close_menu();
}

bool HomeHeaderBar::menu_open() const { return !menu_->isHidden(); }

void HomeHeaderBar::place_menu() {
    QWidget* page = menu_->parentWidget();
    const QSize size = menu_->sizeHint();
    const QPoint chip_corner = more_->mapTo(page, QPoint(more_->width(), 0));
    const int x = std::max(4, chip_corner.x() - size.width());
    const int y = mapTo(page, QPoint(0, height())).y() + 4;
    const QRect wanted(x, y, size.width(), size.height());
    if (menu_->geometry() != wanted) menu_->setGeometry(wanted);
}

void HomeHeaderBar::open_menu() {
    if (menu_open() || more_->isHidden()) return;
    place_menu();
    menu_->show();
    more_->apply("⋯", true, false);
    if (owner_) owner_->shown(menu_id_);
}

void HomeHeaderBar::close_menu() {
    if (owner_) owner_->gone(menu_id_);
    if (!menu_->isHidden()) menu_->hide();
    more_->apply("⋯", false, false);
}

void HomeHeaderBar::own_menu_by(kit::OverlayOwner* owner) {
    owner_ = owner;
    // A press on the chip toggles the menu; one anywhere else dismisses it.
    menu_id_ = owner->add({menu_, {menu_, more_}, [this] { close_menu(); }, false, true});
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
    kit::fit_footer(row_, width(), {status_, connection_, {operations_, source_}, {no_commands_}});
}

}  // namespace lw
