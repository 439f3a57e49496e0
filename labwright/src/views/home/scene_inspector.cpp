#include "views/home/scene_inspector.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "views/kit/scroll_area.hpp"

namespace lw::views {
namespace {

constexpr int fact_label_width = 96, fact_label_least = 48, fact_label_floor = 40;
constexpr int value_column_width = 84;
constexpr int box_inset = 2 + 2 * 12;  // the border and the body's padding, both sides


// The scrolling body shared by both boxes: padding 0.75 rem, gap 0.5 rem, panel background,
// 1 px border, radius 0.5 rem. The box paints the background and the border around the
// transparent scroll area (a style sheet on the area would re-polish every row inside it on a
// theme toggle).
QScrollArea* scrolling_body(QFrame* owner, const QString& id, QVBoxLayout*& body) {
    QVBoxLayout* outer = kit::vbox(owner, 0, QMargins(1, 1, 1, 1));
    auto* content = new QWidget(owner);
    content->setObjectName(id + QStringLiteral("-content"));
    body = kit::vbox(content, kit::rem_px / 2, QMargins(12, 12, 12, 12));
    body->setAlignment(Qt::AlignTop);
    QScrollArea* scroll = vertical_scroll_area(owner, content, id);
    outer->addWidget(scroll);
    return scroll;
}

// Grows or shrinks a list of row widgets to `count`, inserting new ones before `before`.
template <class Row, class Make>
void resize_rows(std::vector<Row*>& rows, std::size_t count, QVBoxLayout* layout, QWidget* before, Make make) {
    while (rows.size() > count) {
        Row* row = rows.back();
        rows.pop_back();
        layout->removeWidget(row);
        row->deleteLater();
    }
    while (rows.size() < count) {
        Row* row = make(static_cast<int>(rows.size()));
        layout->insertWidget(layout->indexOf(before), row);
        rows.push_back(row);
    }
}

}  // namespace

// The fact row's two columns: the label at its 96 px and the value beside it, taking the rest.
// Where the inspector is narrowed the label gives way, down to 48 px (40 px where only that lets
// the value read whole), as far as lets the value read whole on its line, and further while the
// value could not hold its longest word.
class FactRowLayout : public QLayout {
public:
    FactRowLayout(QWidget* row, kit::TextLabel* label, kit::TextLabel* value) : QLayout(row), label_(label), value_(value) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(kit::rem_px / 2);
        addWidget(label);
        addWidget(value);
    }
    ~FactRowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void set_narrowed(bool narrowed) {
        if (narrowed == narrowed_) return;
        narrowed_ = narrowed;
        invalidate();
    }
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = items_[static_cast<std::size_t>(index)];
        items_.erase(items_.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    QSize sizeHint() const override {
        return QSize(fact_label_width + spacing() + value_->sizeHint().width(),
                     std::max(label_->sizeHint().height(), value_->sizeHint().height()));
    }
    QSize minimumSize() const override {
        return QSize(fact_label_least + spacing() + value_->minimumSizeHint().width(),
                     std::max(label_->minimumSizeHint().height(), value_->minimumSizeHint().height()));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int label = label_width(width);
        return std::max(label_->sizeHint().height(), value_->heightForWidth(std::max(0, width - label - spacing())));
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        const int label = label_width(rect.width());
        const int value_left = rect.left() + label + spacing();
        label_->setGeometry(QRect(rect.left(), rect.top(), label, label_->sizeHint().height()));
        const int value_width = std::max(0, rect.right() + 1 - value_left);
        value_->setGeometry(QRect(value_left, rect.top(), value_width, value_->heightForWidth(value_width)));
    }

private:
    int label_width(int width) const {
        const int beside = width - spacing();
        int label = fact_label_width, least = fact_label_least;
        if (narrowed_) {
            // Only as far as the value then reads on one line, a few pixels past the least
            // where that alone lets it; a value that wraps anyway leaves the label whole.
            const int room = beside - one_line_width();
            if (room >= fact_label_floor) {
                label = std::min(label, room);
                least = std::min(least, room);
            }
        }
        label = std::min(label, beside - value_->minimumSizeHint().width());
        return std::clamp(label, least, fact_label_width);
    }
    // The least width at which the value reads on one line as its own wrap lays it out, which
    // measures in whole pixels: its text's width rounded up, or a pixel or two more.
    int one_line_width() const {
        value_->ensurePolished();
        const int whole = static_cast<int>(std::ceil(QFontMetricsF(value_->font()).horizontalAdvance(value_->text())));
        const int one_row = value_->heightForWidth(whole + 8);
        int width = whole;
        while (width < whole + 2 && value_->heightForWidth(width) > one_row) ++width;
        return width;
    }
    kit::TextLabel* label_;
    kit::TextLabel* value_;
    std::vector<QLayoutItem*> items_;
    bool narrowed_ = false;
};

InspectorFactRowWidget::InspectorFactRowWidget(QWidget* parent, int index) : QWidget(parent) {
    setObjectName(QStringLiteral("scene-inspector-fact-%1").arg(index));
    // In a narrowed column the label gives way first, cut with "…".
    label_ = new kit::TextLabel(this, objectName() + QStringLiteral("-label"), true);
    value_ = new kit::TextLabel(this, objectName() + QStringLiteral("-value"));
    // The value asks for its longest word whole, up to 10 characters.
    value_->set_least_word(10);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value_->setWordWrap(true);
    value_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value_->setMinimumWidth(0);
    layout_ = new FactRowLayout(this, label_, value_);
}

void InspectorFactRowWidget::set_narrowed(bool narrowed) { layout_->set_narrowed(narrowed); }

void InspectorFactRowWidget::apply(const home::InspectorFactRow& r) {
    label_->apply(r.label, Slot::SecondaryText, kit::normal_px);
    value_->apply(r.value, r.value_slot, kit::normal_px);
}

DifferenceRowWidget::DifferenceRowWidget(QWidget* parent, int index) : QWidget(parent) {
    setObjectName(QStringLiteral("scene-difference-%1").arg(index));
    QHBoxLayout* row = kit::hbox(this, kit::rem_px / 2);
    signal_ = new kit::TextLabel(this, objectName() + QStringLiteral("-signal"));
    a_ = new kit::TextLabel(this, objectName() + QStringLiteral("-a"));
    b_ = new kit::TextLabel(this, objectName() + QStringLiteral("-b"));
    signal_->setWordWrap(true);
    signal_->setMinimumWidth(0);
    set_column_width(value_column_width);
    a_->setWordWrap(true);
    b_->setWordWrap(true);
    row->addWidget(signal_, 1, Qt::AlignTop);
    row->addWidget(a_, 0, Qt::AlignTop);
    row->addWidget(b_, 0, Qt::AlignTop);
}

void DifferenceRowWidget::set_column_width(int width) {
    for (kit::TextLabel* column : {a_, b_})
        if (column->width() != width || column->minimumWidth() != width) column->setFixedWidth(width);
}

void DifferenceRowWidget::apply(const home::DifferenceRow& r) {
    signal_->apply(r.signal, r.slot, kit::normal_px);
    a_->apply(r.a_text, r.slot, kit::normal_px);
    b_->apply(r.b_text, r.slot, kit::normal_px);
}

SceneInspector::SceneInspector(QWidget* parent) : QFrame(parent), box_(Slot::PanelBackground, Slot::Border, 8) {
    setObjectName(QStringLiteral("scene-inspector"));
    // As wide as its section, which the home page sizes.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    scroll_ = scrolling_body(this, QStringLiteral("scene-inspector-scroll"), body_);
    QWidget* content = scroll_->widget();

    auto* header = new QWidget(content);
    QHBoxLayout* header_row = kit::hbox(header);
    heading_ = new kit::TextLabel(header, QStringLiteral("scene-inspector-heading"));
    // A cursor time of hundreds of digits cuts with "…", whole in its tooltip.
    cursor_ = new kit::TextLabel(header, QStringLiteral("scene-inspector-cursor"), true);
    cursor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header_row->addWidget(heading_);
    header_row->addStretch(1);
    header_row->addWidget(cursor_);
    body_->addWidget(header);

    badge_row_ = new QWidget(content);
    QHBoxLayout* badge_row = kit::hbox(badge_row_);
    badge_ = new kit::TonePill(badge_row_, QStringLiteral("scene-inspector-badge"));
    badge_row->addWidget(badge_);
    badge_row->addStretch(1);
    body_->addWidget(badge_row_);
    title_ = new kit::TextLabel(content, QStringLiteral("scene-inspector-title"));
    title_->setWordWrap(true);
    body_->addWidget(title_);
    placeholder_ = new kit::TextLabel(content, QStringLiteral("scene-inspector-placeholder"));
    placeholder_->setWordWrap(true);
    body_->addWidget(placeholder_);
    body_->addStretch(1);
}

void SceneInspector::paintEvent(QPaintEvent*) { box_.paint(this); }

void SceneInspector::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    for (InspectorFactRowWidget* row : rows_) row->set_narrowed(width() < inspector_width);
}

void SceneInspector::apply(const home::SceneInspectorModel& m) {
    heading_->apply(home::inspector_heading, Slot::Text, kit::rem_px, 600);
    cursor_->apply(m.cursor_text, Slot::SecondaryText, kit::normal_px);
    kit::set_visible(badge_row_, m.has_facts);
    kit::set_visible(title_, m.has_facts);
    kit::set_visible(placeholder_, !m.has_facts);
    if (!m.has_facts) placeholder_->apply(home::inspector_placeholder, Slot::SecondaryText, kit::normal_px);
    if (m.has_facts) {
        badge_->apply(m.badge, m.badge_tone);
        title_->apply(m.title, Slot::Text, kit::heading_px, 600);
    }
    QWidget* content = scroll_->widget();
    QWidget* after_rows = notes_.empty() ? static_cast<QWidget*>(placeholder_) : notes_.front();
    resize_rows(rows_, m.rows.size(), body_, after_rows,
                [content](int i) { return new InspectorFactRowWidget(content, i); });
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        rows_[i]->set_narrowed(width() < inspector_width);
        rows_[i]->apply(m.rows[i]);
    }
    resize_rows(notes_, m.notes.size(), body_, placeholder_, [content](int i) {
        auto* note = new kit::TextLabel(content, QStringLiteral("scene-inspector-note-%1").arg(i));
        note->setWordWrap(true);
        return note;
    });
    for (std::size_t i = 0; i < m.notes.size(); ++i) notes_[i]->apply(m.notes[i], Slot::DescriptionText, kit::small_px);
}

SceneDifferences::SceneDifferences(QWidget* parent) : QFrame(parent), box_(Slot::PanelBackground, Slot::Border, 8) {
    setObjectName(QStringLiteral("scene-differences"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    scroll_ = scrolling_body(this, QStringLiteral("scene-differences-scroll"), body_);
    QWidget* content = scroll_->widget();

    heading_ = new kit::TextLabel(content, QStringLiteral("scene-differences-heading"), true);
    body_->addWidget(heading_);
    column_heads_ = new QWidget(content);
    QHBoxLayout* heads = kit::hbox(column_heads_, kit::rem_px / 2);
    head_signal_ = new kit::TextLabel(column_heads_, QStringLiteral("scene-differences-head-signal"));
    head_a_ = new kit::TextLabel(column_heads_, QStringLiteral("scene-differences-head-a"));
    head_b_ = new kit::TextLabel(column_heads_, QStringLiteral("scene-differences-head-b"));
    head_a_->setFixedWidth(value_column_width);
    head_b_->setFixedWidth(value_column_width);
    heads->addWidget(head_signal_, 1);
    heads->addWidget(head_a_);
    heads->addWidget(head_b_);
    body_->addWidget(column_heads_);
    rule_ = new QFrame(content);
    rule_->setObjectName(QStringLiteral("scene-differences-rule"));
    rule_->setFixedHeight(1);
    body_->addWidget(rule_);
    recordings_ = new kit::TextLabel(content, QStringLiteral("scene-differences-recordings"), true);
    body_->addWidget(recordings_);
    footnote_ = new kit::TextLabel(content, QStringLiteral("scene-differences-footnote"));
    footnote_->setWordWrap(true);
    body_->addWidget(footnote_);
    body_->addStretch(1);
}

void SceneDifferences::paintEvent(QPaintEvent*) { box_.paint(this); }

void SceneDifferences::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    fit_columns();
}

// The A and B columns keep 84 px while the box has room for them beside the signal column; in a
// narrowed box the three share its width.
void SceneDifferences::fit_columns() {
    const int width = std::min(value_column_width, (this->width() - box_inset - 2 * (kit::rem_px / 2)) / 3);
    for (kit::TextLabel* head : {head_a_, head_b_})
        if (head->minimumWidth() != width || head->maximumWidth() != width) head->setFixedWidth(width);
    for (DifferenceRowWidget* row : rows_) row->set_column_width(width);
}

void SceneDifferences::apply(const home::SceneDifferencesModel& m) {
    heading_->apply(home::differences_heading, Slot::Text, kit::rem_px, 600);
    head_signal_->apply("Signal", Slot::SecondaryText, kit::small_px);
    head_a_->apply("A", Slot::SideA, kit::small_px);
    head_b_->apply("B", Slot::SideB, kit::small_px);
    kit::set_line(rule_, Slot::Border, kit::Line::Fill);
    recordings_->apply(home::differences_recordings, Slot::Text, kit::normal_px, 600);
    footnote_->apply(home::differences_footnote, Slot::SecondaryText, kit::small_px);
    QWidget* content = scroll_->widget();
    resize_rows(rows_, m.rows.size(), body_, rule_, [content](int i) { return new DifferenceRowWidget(content, i); });
    for (std::size_t i = 0; i < m.rows.size(); ++i) rows_[i]->apply(m.rows[i]);
    fit_columns();
    resize_rows(notes_, m.notes.size(), body_, footnote_, [content](int i) {
        auto* note = new kit::TextLabel(content, QStringLiteral("scene-differences-note-%1").arg(i));
        note->setWordWrap(true);
        return note;
    });
    for (std::size_t i = 0; i < m.notes.size(); ++i) notes_[i]->apply(m.notes[i], Slot::DescriptionText, kit::normal_px);
}

}  // namespace lw::views

namespace lw {

SceneInspectorSection::SceneInspectorSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("scene-inspector-section"));
    kit::vbox(this)->addWidget(inspector_ = new views::SceneInspector(this));
}

void SceneInspectorSection::apply(const Workbench& wb, const frame::HomeFrame&) {
    inspector_->apply(home::scene_inspector_model(home::scene_values(wb.scenes)));
}

SceneDifferencesSection::SceneDifferencesSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("scene-differences-section"));
    kit::vbox(this)->addWidget(differences_ = new views::SceneDifferences(this));
}

void SceneDifferencesSection::apply(const Workbench& wb, const frame::HomeFrame& frame) {
    // The page shows this section only when the differences exist.
    const auto model = home::scene_differences_model(home::scene_values(wb.scenes), frame.values.compare_active);
    differences_->apply(model.value_or(home::SceneDifferencesModel{}));
}

}  // namespace lw
