#include "views/home/scene_panel.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "views/kit/scroll_area.hpp"

namespace lw::views {
namespace {

constexpr int card_margin = 24;
constexpr int compact_margin = 4;
constexpr int body_max_width = 420;
constexpr int title_least = 96;      // the title keeps this much beside the header's badges
constexpr int header_padding = 12;   // each side of the header row
constexpr int header_line = 36;      // the header's height, a line more with its badges below


}  // namespace

SceneStateCard::SceneStateCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scene-state"));
    QVBoxLayout* column = kit::vbox(this, kit::rem_px / 2, QMargins(card_margin, card_margin, card_margin, card_margin));
    column->addStretch(1);
    badge_ = new kit::TonePill(this, QStringLiteral("scene-state-badge"));
    title_ = new kit::TextLabel(this, QStringLiteral("scene-state-title"));
    body_ = new kit::TextLabel(this, QStringLiteral("scene-state-body"));
    // Title and body take the card's width (the body at most 420 px, through the margins) and
    // wrap there, so that the whole message shows whatever the panel's size.
    for (kit::TextLabel* label : {title_, body_}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setMinimumWidth(0);
    }
    column->addWidget(badge_, 0, Qt::AlignHCenter);
    column->addWidget(title_);
    column->addWidget(body_);
    column->addStretch(1);
}

void SceneStateCard::set_margins(int width) {
    const int across = compact_ ? compact_margin : card_margin;
    const int down = compact_ ? compact_margin : card_margin;
    const int side = std::max(across, (width - body_max_width) / 2);
    const QMargins margins(side, down, side, down);
    if (layout()->contentsMargins() != margins) layout()->setContentsMargins(margins);
    const int gap = compact_ ? kit::rem_px / 8 : kit::rem_px / 2;
    if (layout()->spacing() != gap) layout()->setSpacing(gap);
}

void SceneStateCard::resizeEvent(QResizeEvent* event) {
    set_margins(event->size().width());
    QWidget::resizeEvent(event);
    fit_height(room_);
}

int SceneStateCard::full_height(int width) const {
    const auto text_height = [](QFont font, int pixel_size, int weight, const QString& text, int room) {
        font.setPixelSize(pixel_size);
        font.setWeight(static_cast<QFont::Weight>(weight));
        return QFontMetrics(font)
            .boundingRect(QRect(0, 0, std::max(1, room), 100000), Qt::TextWordWrap | Qt::AlignHCenter, text)
            .height();
    };
    const int side = std::max(card_margin, (width - body_max_width) / 2);
    const int room = width - 2 * side;
    return 2 * card_margin + badge_->sizeHint().height() + 2 * (kit::rem_px / 2) +
           text_height(title_->font(), kit::large_px, 600, title_->text(), room) +
           text_height(body_->font(), kit::normal_px, 400, body_->text(), room);
}

void SceneStateCard::fit_height(int room) {
    room_ = room;
    if (room <= 0 || width() <= 0) return;
    const bool compact = full_height(width()) > room;
    if (compact == compact_) return;
    compact_ = compact;
    set_margins(width());
    apply_look();
}

void SceneStateCard::apply(const home::SceneCard& card) {
    card_ = card;
    apply_look();
    fit_height(room_);
}

void SceneStateCard::apply_look() {
    badge_->apply(card_.badge, card_.pill_tone());
    title_->apply(card_.title, Slot::Text, compact_ ? kit::normal_px : kit::large_px, 600);
    body_->apply(card_.body, Slot::DescriptionText, compact_ ? kit::small_px : kit::normal_px, 400);
}

ScenePanel::ScenePanel(QWidget* parent, ArmSide side) : QFrame(parent), side_(side) {
    const bool a = side == ArmSide::A;
    setObjectName(a ? QStringLiteral("scene-panel") : QStringLiteral("scene-panel-b"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumWidth(0);
    QVBoxLayout* column = kit::vbox(this, 0, QMargins(1, 1, 1, 1));

    header_ = new QWidget(this);
    header_->setObjectName(a ? QStringLiteral("scene-panel-header") : QStringLiteral("scene-panel-b-header"));
    header_->setFixedHeight(header_line);
    QVBoxLayout* lines = kit::vbox(header_, 0, QMargins(header_padding, 0, header_padding, 0));
    auto* top = new QWidget(header_);
    top->setFixedHeight(header_line);
    QHBoxLayout* row = kit::hbox(top, kit::rem_px / 2);
    title_row_ = row;
    lines->addWidget(top);
    auto* below = new QWidget(header_);
    below->setFixedHeight(header_line - 8);
    badge_row_ = kit::hbox(below, kit::rem_px / 2, QMargins(0, 0, 0, 8));
    badge_row_->addStretch(1);
    lines->addWidget(below);
    below->hide();
    const QString prefix = a ? QStringLiteral("scene-panel") : QStringLiteral("scene-panel-b");
    top->setObjectName(prefix + QStringLiteral("-header-line"));
    below->setObjectName(prefix + QStringLiteral("-badge-line"));
    view_pill_ = new kit::TonePill(header_, prefix + QStringLiteral("-view-pill"));
    later_pill_ = new kit::TonePill(header_, prefix + QStringLiteral("-later-pill"));
    title_ = new kit::TextLabel(header_, prefix + QStringLiteral("-title"), true);
    playback_pill_ = new kit::TonePill(header_, prefix + QStringLiteral("-playback"));
    pose_pill_ = new kit::TonePill(header_, prefix + QStringLiteral("-pose"));
    row->addWidget(view_pill_, 0, Qt::AlignVCenter);
    row->addWidget(later_pill_, 0, Qt::AlignVCenter);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    row->addWidget(playback_pill_, 0, Qt::AlignVCenter);
    row->addWidget(pose_pill_, 0, Qt::AlignVCenter);
    column->addWidget(header_);

    auto* body = new QWidget(this);
    body->setObjectName(prefix + QStringLiteral("-body"));
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    body->setMinimumSize(0, 0);
    body_ = new QStackedLayout(body);
    card_ = new SceneStateCard(body);
    // A panel lower than its message scrolls it rather than cut it off.
    card_scroll_ = vertical_scroll_area(body, card_, prefix + QStringLiteral("-card-scroll"));
    view_ = new SceneCanvas(body, a ? QStringLiteral("scene-view") : QStringLiteral("scene-view-b"));
    card_scroll_->viewport()->installEventFilter(this);
    body_->addWidget(card_scroll_);
    body_->addWidget(view_);
    column->addWidget(body, 1);
    view_->on_wheel = [this](float delta) {
        if (on_wheel) on_wheel(delta);
    };
}

void ScenePanel::paintEvent(QPaintEvent*) { look_.paint(this); }

int ScenePanel::title_need() const {
    // The widest title of the run's arms, so that stepping the arms moves no column and shows or
    // drops no badge.
    if (title_variants_width_ < 0) {
        const QFontMetrics metrics(title_->font());
        title_variants_width_ = 0;
        for (const QString& variant : title_variants_)
            title_variants_width_ = std::max(title_variants_width_, metrics.horizontalAdvance(variant) + 1);
    }
    return 2 + 2 * header_padding + std::max(title_->sizeHint().width(), title_variants_width_);
}

int ScenePanel::usable_width() const {
    // The view badges beside a title of its least width, or the whole title on its line with the
    // badges dropped (fit_header). The playback and pose badges go below a title they would cut,
    // and the pose badge comes and goes with the arm's frame: neither widens the panel, so that
    // stepping the arms moves no column.
    int badges = 2 + 2 * header_padding + title_least;
    if (view_pills_)
        for (const kit::TonePill* pill : {view_pill_, later_pill_}) badges += pill->sizeHint().width() + kit::rem_px / 2;
    return std::max(badges, title_need());
}

void ScenePanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    fit_header();
}

void ScenePanel::fit_header() {
    // The view badges give way before the title is cut: "3D · later" first, then "TOP · 2D".
    const auto pill_width = [](const kit::TonePill* pill) { return pill->sizeHint().width() + kit::rem_px / 2; };
    const int room = width() - title_need();
    const bool view = view_pills_ && room >= pill_width(view_pill_);
    const bool later = view && room >= pill_width(view_pill_) + pill_width(later_pill_);
    kit::set_visible(later_pill_, later);
    kit::set_visible(view_pill_, view);
    // The title's room beside what stays in its line, against its whole width.
    int beside = 0;
    for (const kit::TonePill* pill : {playback_pill_, pose_pill_})
        if (!pill->isHidden()) beside += pill->sizeHint().width() + kit::rem_px / 2;
    if (view) beside += view_pill_->sizeHint().width() + kit::rem_px / 2;
    if (later) beside += later_pill_->sizeHint().width() + kit::rem_px / 2;
    const int title_room = width() - 2 - 2 * header_padding - beside;
    const bool below = (!playback_pill_->isHidden() || !pose_pill_->isHidden()) && title_room < title_->sizeHint().width();
    if (below == badges_below_ && header_->height() == (below ? 2 * header_line - 8 : header_line)) return;
    badges_below_ = below;
    for (kit::TonePill* pill : {playback_pill_, pose_pill_}) {
        title_row_->removeWidget(pill);
        badge_row_->removeWidget(pill);
        if (below) badge_row_->insertWidget(badge_row_->count() - 1, pill, 0, Qt::AlignVCenter);
        else title_row_->addWidget(pill, 0, Qt::AlignVCenter);
    }
    badge_row_->parentWidget()->setVisible(below);
    header_->setFixedHeight(below ? 2 * header_line - 8 : header_line);
}

bool ScenePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_scroll_->viewport() && event->type() == QEvent::Resize)
        card_->fit_height(card_scroll_->viewport()->height());
    return QFrame::eventFilter(watched, event);
}

void ScenePanel::apply(const home::ScenePanelModel& m) {
    kit::set_line(header_, Slot::Border, kit::Line::Bottom);
    view_pills_ = m.view_pills;
    if (m.view_pills) {
        view_pill_->apply(home::scene_view_pill, PillTone::Neutral);
        later_pill_->apply(home::scene_later_pill, PillTone::Muted);
    }
    title_->apply(m.title, m.title_slot, kit::normal_px, 600);
    title_->keep_end(m.title_end);
    title_->keep_start(m.title_start, m.title_start_least);
    std::vector<QString> variants;
    for (const Shown& variant : m.title_variants) variants.push_back(kit::checked_qstr(variant));
    if (variants != title_variants_) {
        title_variants_ = std::move(variants);
        title_variants_width_ = -1;
    }
    kit::set_visible(playback_pill_, m.playback.has_value());
    if (m.playback) playback_pill_->apply(*m.playback, PillTone::Accent);
    kit::set_visible(pose_pill_, m.map_pose_missing);
    if (m.map_pose_missing) pose_pill_->apply(home::scene_no_map_pose_pill, PillTone::Warning);
    fit_header();

    if (m.canvas) {
        view_->apply(*m.canvas);
        if (body_->currentWidget() != view_) body_->setCurrentWidget(view_);
    } else if (m.card) {
        card_->apply(*m.card);
        if (body_->currentWidget() != card_scroll_) body_->setCurrentWidget(card_scroll_);
    }
}

}  // namespace lw::views

namespace lw {

ScenePanelSection::ScenePanelSection(QWidget* parent, PageContext& context, ArmSide side)
    : Section(parent, context), side_(side) {
    setObjectName(side == ArmSide::A ? QStringLiteral("scene-panel-section") : QStringLiteral("scene-panel-b-section"));
    // Width from the stage row's share alone (flex basis 0): with the content's width hint, a
    // long title on one side would take the other side's share in Compare. Its height gives
    // way too (minimum 0), so that the timeline and the dock keep theirs in a low window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumWidth(0);
    kit::vbox(this)->addWidget(panel_ = new views::ScenePanel(this, side));
    panel_->on_wheel = [this](float delta) {
        context_.zoom_scene(side_, delta);
    };
}

void ScenePanelSection::apply(const Workbench& wb, const frame::HomeFrame& frame) {
    const bool compare = side_ == ArmSide::A ? frame.values.compare_active : true;
    panel_->apply(home::scene_panel_model(wb.scenes, side_, frame.values.connected, compare));
}

}  // namespace lw
