// The virtual lists of the overlay panes: a painted list over a model that makes row i only
// when a paint asks for it. Every row has the same height, so nothing ever walks all rows:
// the scroll range is the row count, and a paint reads only the rows in view. The lines are
// either one copy held for the frame or, for the demo panes, made from the row number alone.
// The content width is the widest placed row (place_row: each piece's width as Qt lays it out
// in the row font) of a few rows only, never of every row: the 8 with the most display cells
// (shown_cells: a wide character two, a combining mark none), the width row a caller names, or
// a generated list's first row; plus 8 px of inset each side. A row that paints wider than they
// measured (a character of one cell drawn three wide) widens the content to its painted end
// until the lines change, so every painted row's end can be scrolled to. Lines wider than the
// view scroll horizontally, and of a long line only the pieces in view are drawn.
#pragma once

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QCache>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "views/kit/look.hpp"

namespace lw {

// The element id of row i ("{prefix}{i}", the absolute index), for tests and accessibility.
inline constexpr int element_id_role = Qt::UserRole + 1;

enum class RowKind : std::uint8_t { Evidence, Diff, Plan, Inspection, Demo, ServiceEvent };

// Row id prefix ("" for plan rows, which carry no id) and height in pixels.
const char* row_id_prefix(RowKind kind);
int row_height(RowKind kind);

// A painted row's pieces: its words, and each isolated value whole; the cell of the row's grid
// each starts in (a wide character and a combining mark count one cell, as the view models pad
// columns by characters), and whether spaces come before it. The spaces that lead a row or an
// isolate are cells, not text.
struct RowPiece {
    QString text;
    qsizetype cell = 0;
    bool after_gap = false;
};
std::vector<RowPiece> row_pieces(const QString& text);

// A piece placed in pixels from the row's text start: at its cell (`cell_px` wide each), or past
// the piece before it, one cell on where spaces part them, where that one's measured width
// (Qt's layout in the row's font, its fallback fonts included) reaches further. A piece of
// hundreds of characters comes as runs placed one after the other, each measured.
struct PlacedPiece {
    QString text;
    double x = 0;
    double width = 0;
};
std::vector<PlacedPiece> place_row(const QString& text, const QFontMetricsF& metrics, double cell_px);
// Where the last piece ends: the row's width as painted.
double placed_width(const QString& text, const QFontMetricsF& metrics, double cell_px);

// `line` broken into rows that paint (place_row) no wider than `width`: at spaces, which the break
// takes (a row ends with its last word), and inside
// a word only where the word alone is wider than a row, between characters but never inside a
// marker or a number that fits a row, nor before a combining mark. Each row closes the isolates
// it cuts and the next opens them again in the value's own direction (close_isolates_per_row).
std::vector<Shown> break_row(const Shown& line, const QFontMetricsF& metrics, double cell_px, double width);

// The lines of a list, [from, to), that break into rows by the width they paint in.
struct WrappedLines {
    std::size_t from = 0, to = 0;
    bool operator==(const WrappedLines&) const = default;
};

class LineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Generator = std::function<Shown(std::uint64_t)>;

    LineListModel(QObject* parent, RowKind kind);

    // Whether the model holds exactly these lines already.
    bool holds(const std::vector<Shown>& lines) const { return !generator_ && lines == lines_; }
    // Held lines; unchanged lines keep the model (and the view's scroll position) as it is.
    // `row_size` is the laid-out size of the width row; one change resets the model once.
    void set_lines(const std::vector<Shown>& lines, std::size_t width_row, QSize row_size);
    // Generated lines: `count` rows, row i is generator(i); `key` tells generators apart.
    void set_generated(std::size_t count, int key, Generator generator, QSize row_size);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The text of row i as held or generated.
    Shown line(std::size_t row) const;
    std::size_t width_row() const { return width_row_; }
    // The rows' size: as measured, or wider where a painted row reached further.
    QSize row_size() const { return QSize(std::max(row_size_.width(), painted_width_), row_size_.height()); }
    // Widens the rows to `width` where a painted row reaches further than the rows measured, until
    // the lines change; whether they widened.
    bool widen_rows(int width) {
        if (width <= row_size().width()) return false;
        painted_width_ = width;
        return true;
    }
    RowKind kind() const { return kind_; }

    // How many rows the view asked the text of, since the last reset (a paint's cost).
    std::uint64_t rows_asked() const { return rows_asked_; }
    void reset_rows_asked() { rows_asked_ = 0; }
    void count_asked() const { ++rows_asked_; }

private:
    RowKind kind_;
    std::vector<Shown> lines_;
    std::size_t count_ = 0;
    int generator_key_ = -1;
    Generator generator_;
    std::size_t width_row_ = 0;
    QSize row_size_;
    int painted_width_ = 0;
    mutable std::uint64_t rows_asked_ = 0;
};

// The list: monospace 0.875 rem, one line per row, no wrapping, background BarBackground
// and text Text. Rows are shown through screen_text(); with `show_hidden` (the review diff,
// whose rows are display_file_line's) the markers in a row are drawn muted.
class VirtualList : public QAbstractScrollArea {
    Q_OBJECT
public:
    // `id`: the list's element id.
    VirtualList(QWidget* parent, const QString& id, RowKind kind, bool show_hidden = false);

    // Lines with the width row the caller measured.
    void set_lines(const std::vector<Shown>& lines, std::size_t width_row);
    // Lines whose width row is measured here, and only when they changed.
    void set_lines(const std::vector<Shown>& lines);
    // Lines of which those in `wrapped` break into rows as wide as the list, its vertical scroll
    // bar's room kept (break_row), broken again when the list's width changes; the others are
    // one row each.
    void set_lines(const std::vector<Shown>& lines, WrappedLines wrapped);
    template <RawText T>
    void set_lines(const std::vector<T>&, std::size_t = 0) {
        refuse_raw_text<T>();
    }
    void set_generated(std::size_t count, int key, LineListModel::Generator generator);
    // Re-reads the palette.
    void apply_theme();

    LineListModel* model() const { return model_; }
    // The text a row shows and its element id.
    QString row_text(int row) const;
    QString row_element_id(int row) const;
    // The first row in view.
    int first_row() const;

    static QFont row_font();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The widest of `rows` as painted, and the row height.
    QSize row_size_for(const std::vector<Shown>& rows) const;
    QString shown_text(const Shown& line) const;
    void update_scroll_ranges();
    // The lines set with wrapped lines, broken for the list's width now.
    void wrap_lines();
    void hold(const std::vector<Shown>& rows, std::size_t width_row);
    // Paints one row; where its text ends, in content pixels with the insets (0 where unknown).
    int paint_row(QPainter& painter, const QRect& rect, int row) const;
    // A row's pieces as placed (place_row), kept for the rows painted lately: a row of thousands
    // of characters is measured once, not on every paint.
    const std::vector<PlacedPiece>& placed(const QString& text) const;

    LineListModel* model_;
    std::vector<Shown> unwrapped_;
    WrappedLines wrapped_;
    int wrapped_width_ = -1;
    bool show_hidden_;
    QString theme_key_;
    mutable QCache<QString, std::vector<PlacedPiece>> placed_;
};

}  // namespace lw
