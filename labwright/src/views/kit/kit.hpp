// The small widget kit that every section and pane of the window is drawn with: chips, tone
// pills, mode buttons, section headers and plain-text labels, all coloured from the current
// theme's palette slots, and the keyed row pool for lists whose rows have element ids.
//
// Every setter compares before it sets: the pump may re-render every 80 ms, and an unchanged
// render must not restyle or relayout anything. Colours are slots, never values. Buttons and
// chips never take keyboard focus, so the keys stay with the window's key router.
#pragma once

#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/theme.hpp"
#include "views/model/home/home_rows.hpp"

class QPainter;

namespace lw::kit {

// Text sizes in pixels: the framework's root text size (rem) is 16 px.
inline constexpr int small_px = 12;    // 0.75 rem
inline constexpr int normal_px = 14;   // 0.875 rem
inline constexpr int heading_px = 18;  // 1.125 rem
inline constexpr int large_px = 20;    // 1.25 rem
inline constexpr int rem_px = 16;

QColor colour(Slot slot);
// "#rrggbb" of the slot in the current palette, for style sheets.
QString css(Slot slot);

QString qstr(std::string_view text);
// A label for a button, through the one-line display step (views/model/visible_text.hpp):
// "&" doubled, so that it shows instead of marking a mnemonic.
QString button_text(std::string_view text);

// One text's width in one font, shaped once: asked again for the same text and font it
// answers from memory (a render, a layout pass and a paint each ask for it).
class TextWidth {
public:
    // QFontMetrics::horizontalAdvance of `text` in `font`.
    int advance(const QFont& font, const QString& text);
    // The same width unrounded (QFontMetricsF).
    qreal exact(const QFont& font, const QString& text);

private:
    bool same(const QFont& font, const QString& text);
    QString text_;
    QFont font_;
    int advance_ = -1;
    qreal exact_ = -1;
};

// `text` cut with "…" at the right to `width`, as QFontMetrics::elidedText cuts it; a text
// whose whole width (`whole`, its TextWidth::exact) fits comes back as it is, unshaped.
QString cut_right(const QFontMetrics& metrics, const QString& text, qreal whole, int width);

// Compare-then-set helpers. set_text passes the text through the display step as a
// paragraph (its line feeds stay; a one-line label draws them as spaces), so no control,
// override or open isolate reaches a label whatever the caller forgot.
void set_text(QLabel* label, std::string_view text);
void set_button_text(QPushButton* button, std::string_view text);
void set_style(QWidget* widget, const QString& style_sheet);

// A line of one slot's colour painted under a widget's own paint and its children: along one
// edge (1 px), over the whole widget, or around it (1 px), rounded by `radius`. The look of a
// border or a divider without a style sheet, whose change on a theme toggle would re-polish
// everything inside it.
enum class Line : std::uint8_t { Fill, Bottom, Right, Around };
void set_line(QWidget* widget, Slot colour, Line where, int radius = 0);
void set_visible(QWidget* widget, bool visible);
void set_enabled(QWidget* widget, bool enabled);
void set_fixed_height(QWidget* widget, int height);

// Paints what an antialiased rounded rectangle on the pixel centres of `area` paints (the box
// `area` less half a pixel on each side, `radius` at each corner, a 1 px border and a fill, either
// one optional). With a border its cost does not grow with the area: the straight parts are plain
// fills and only the corner squares take a path. Leaves the painter's state as it found it.
void paint_box(QPainter& painter, const QRect& area, const std::optional<QColor>& fill,
               const std::optional<QColor>& border, int radius);

// A region's background and border painted from the palette slots by its own paintEvent.
// A style sheet on a region would re-polish every widget inside it on a theme toggle.
class PanelLook {
public:
    enum class Edge : std::uint8_t { All, Top, Bottom };  // where the border line runs
    PanelLook(Slot background, std::optional<Slot> border, int radius, Edge edge = Edge::All);
    // Schedules a repaint of `widget` when the palette changed since it was last painted.
    void refresh(QWidget* widget);
    void paint(QWidget* widget) const;

private:
    Slot background_;
    std::optional<Slot> border_;
    int radius_;
    Edge edge_;
    unsigned painted_ = 0;
};

// A label that shows service text literally (Qt::PlainText: never HTML) in one colour.
// With `elide` it keeps to one line and cuts with "…" where the text does not fit (property
// "elide" true); text() still answers the whole text. An eliding label cut below its text's
// width carries the whole text in its tooltip.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(QWidget* parent, const QString& id, bool elide = false);
    // Text, colour slot, pixel size, weight (400 normal, 600 semibold, 700 bold).
    void apply(std::string_view text, Slot colour, int pixel_size = normal_px, int weight = 400);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text on one line, and as painted at the current width.
    QString one_line() const;
    QString shown_text() const;
    std::optional<QSize> one_line_size() const;
    void update_tip();
    bool elide_;
    // QLabel measures its text again after every change it is told of, even one that leaves the
    // text and font as they were, and a layout asks a wrapping label for several widths in one
    // pass. The answers are kept for everything a label's measure depends on.
    struct MeasureKey {
        QString text;
        QFont font;
        QMargins margins;
        QSize minimum;
        int maximum_width = 0;
        int alignment = 0;
        int indent = 0;
        int margin = 0;
        int frame = 0;
        bool wrap = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const MeasureKey&) const = default;
    };
    struct Measures {
        MeasureKey key;
        bool valid = false;
        QSize size, least;
        std::array<std::pair<int, int>, 4> heights{};  // (width, height), most recent last
        int height_count = 0;
        int shown_width = -1;
        QString shown;
        qreal whole = -1;  // the one-line text's width
    };
    mutable Measures measures_;
    Measures& measures() const;
};

// A compact button of the chip look: background ActiveChipBackground when active else
// ChipBackground; text MutedText when muted, else ActiveChipText when active, else ChipText. A muted chip is disabled (takes no clicks).
// The property "active" tells whether it is marked selected.
//
// An eliding chip (set_elide) shrinks below its label's width in a narrow column. Any chip
// narrower than its label paints it cut with "…" and carries the whole label in its tooltip.
//
// The field look (the header's search box) frames the label in a 1 px border of slot 3 over
// background slot 1, text 0.875 rem in slot 5, padded 0.75 rem across and 0.25 rem down.
class Chip : public QPushButton {
    Q_OBJECT
public:
    enum class Look : std::uint8_t { Chip, Field };
    Chip(QWidget* parent, const QString& id, Look look = Look::Chip);
    void apply(std::string_view label, bool active, bool muted);
    // The field look's colours; never muted.
    void apply_field(std::string_view label);
    void set_elide(bool elide);
    // A tooltip of its own, shown while the label is whole (a cut label's tip is the label).
    void set_tip(const QString& tip);
    // Where the label sits in a chip wider than it (centred unless told).
    void set_label_alignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The label as painted at the current width (the whole label when it fits).
    QString shown_text() const;
    int cut_advance() const;
    void update_tip();
    void set_colours(Slot background, Slot text);
    // Inside the border for the field look.
    int pad_x() const { return look_ == Look::Field ? 13 : 8; }
    int pad_y() const { return look_ == Look::Field ? 5 : 3; }
    Look look_;
    bool elide_ = false;
    QString tip_;
    Qt::Alignment label_alignment_ = Qt::AlignCenter;
    QColor fill_, ink_, edge_;
    // Measuring a label shapes its text: the last answers are kept for the label, width and
    // font they were measured for (a render or a theme toggle asks again for the same ones).
    struct Measures {
        QString text;
        int room = -1;
        QString shown;
        QSize label;
        bool label_valid = false;
        int plain_advance = -1;  // the label without its doubled "&"
    };
    mutable Measures measures_;
    mutable TextWidth cut_width_;  // "M…", which only the font changes
    Measures& measures_for(const QString& text) const;
};

// The "theme-toggle" chip: "Dark theme" while the light theme is on, else "Light theme".
// Its click is the caller's (the theme toggle body).
class ThemeToggle : public Chip {
    Q_OBJECT
public:
    explicit ThemeToggle(QWidget* parent);
    void apply();
};

// A mode button: the key hint (0.75 rem, SecondaryText) then the label. Text Accent when
// selected (with background ActiveChipBackground and weight 600), else Text when enabled, else
// MutedText; it stays clickable in every state (the action applies the mode rules).
class ModeButton : public QPushButton {
    Q_OBJECT
public:
    ModeButton(QWidget* parent, const QString& id, std::string_view key, std::string_view label);
    void apply(bool selected, bool enabled);
    // The size of the two labels' row (a push button would measure its own empty text).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QLabel* key_label() const { return key_; }
    QLabel* name_label() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* key_;
    QLabel* name_;
    QColor fill_;  // the selected mode's fill; invalid: none
    TextWidth widest_;
};

// The tone of a pill, as the view models give it: border slot and text slot.
using home::PillTone;
Slot pill_border_slot(PillTone tone);
Slot pill_text_slot(PillTone tone);

// A small non-interactive badge: 1 px border, background PanelBackground, 0.75 rem, weight 600.
// Squeezed below its text by its row, a pill shows the text cut with "…" and the whole text
// in its tooltip; it still asks for the whole text's width.
class TonePill : public QLabel {
    Q_OBJECT
public:
    TonePill(QWidget* parent, const QString& id);
    void apply(std::string_view text, PillTone tone);
    QString full_text() const { return full_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fit_text();
    QString full_;
    Slot border_ = Slot::Border;
    mutable TextWidth full_width_, shown_width_;
};

// A section header: 0.75 rem, weight 600, in the given colour.
class SectionHeader : public TextLabel {
    Q_OBJECT
public:
    SectionHeader(QWidget* parent, const QString& id);
    void apply(std::string_view text, Slot colour);
};

// The one row of a bar (header, footer, strip) whose items keep their minimum widths: when the
// bar is narrower than their sum, the row runs on past the bar's right edge and is cut there,
// instead of squeezing its texts or widening the window. It fills its bar otherwise.
class OverflowRow : public QWidget {
    Q_OBJECT
public:
    explicit OverflowRow(QWidget* bar);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

// A horizontal or vertical box layout without margins or spacing of its own.
QHBoxLayout* hbox(QWidget* owner, int spacing = 0, QMargins margins = {});
QVBoxLayout* vbox(QWidget* owner, int spacing = 0, QMargins margins = {});

// The rows of a list whose rows have element ids: sync() reuses the row with the same key,
// creates the missing ones with `make` and removes the rest, then orders the rows in the
// layout as the keys are ordered, starting at layout index `first`. Reused rows keep their
// hover and scroll state.
template <class Row>
class RowPool {
public:
    using Make = std::function<Row*(const std::string& key)>;

    RowPool(QBoxLayout* layout, Make make, int first = 0) : layout_(layout), make_(std::move(make)), first_(first) {}

    // The rows in key order; keys must be distinct.
    const std::vector<Row*>& sync(const std::vector<std::string>& keys) {
        std::map<std::string, Row*> kept;
        for (const std::string& key : keys) {
            auto it = rows_.find(key);
            if (it != rows_.end()) {
                kept.emplace(key, it->second);
                rows_.erase(it);
            }
        }
        for (auto& [key, row] : rows_) {
            layout_->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        rows_.clear();
        ordered_.clear();
        int index = first_;
        for (const std::string& key : keys) {
            Row* row = nullptr;
            auto it = kept.find(key);
            if (it != kept.end()) {
                row = it->second;
            } else {
                row = make_(key);
            }
            if (layout_->indexOf(row) != index) {
                layout_->removeWidget(row);
                layout_->insertWidget(index, row);
            }
            if (row->isHidden()) row->show();
            rows_.emplace(key, row);
            ordered_.push_back(row);
            ++index;
        }
        return ordered_;
    }

    const std::vector<Row*>& rows() const { return ordered_; }
    Row* find(const std::string& key) const {
        auto it = rows_.find(key);
        return it == rows_.end() ? nullptr : it->second;
    }

private:
    QBoxLayout* layout_;
    Make make_;
    int first_;
    std::map<std::string, Row*> rows_;
    std::vector<Row*> ordered_;
};

}  // namespace lw::kit
