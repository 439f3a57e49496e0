// The uniform virtual lists of the overlay panes: a QListView with uniform item sizes over a
// model that makes row i only when the view asks for it. The lines are either one copy held
// for the frame or, for the demo panes, made from the row number alone. The content width
// comes from one row (the width row), never from measuring every row.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lw {

// The element id of row i ("{prefix}{i}", the absolute index), for tests and accessibility.
inline constexpr int element_id_role = Qt::UserRole + 1;

enum class RowKind : std::uint8_t { Evidence, Diff, Plan, Inspection, Demo };

// Row id prefix ("" for plan rows, which carry no id) and height in pixels.
const char* row_id_prefix(RowKind kind);
int row_height(RowKind kind);

class LineListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Generator = std::function<std::string(std::uint64_t)>;

    LineListModel(QObject* parent, RowKind kind);

    // Held lines; unchanged lines keep the model (and the view's scroll position) as it is.
    // `row_size` is the laid-out size of the width row; one change resets the model once.
    void set_lines(const std::vector<std::string>& lines, std::size_t width_row, QSize row_size);
    // Generated lines: `count` rows, row i is generator(i); `key` tells generators apart.
    void set_generated(std::size_t count, int key, Generator generator, QSize row_size);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The text of row i as held or generated.
    std::string line(std::size_t row) const;
    std::size_t width_row() const { return width_row_; }
    RowKind kind() const { return kind_; }

    // How many rows the view asked the text of, since the last reset (a paint's cost).
    std::uint64_t rows_asked() const { return rows_asked_; }
    void reset_rows_asked() { rows_asked_ = 0; }

private:
    RowKind kind_;
    std::vector<std::string> lines_;
    std::size_t count_ = 0;
    int generator_key_ = -1;
    Generator generator_;
    std::size_t width_row_ = 0;
    QSize row_size_;
    mutable std::uint64_t rows_asked_ = 0;
};

// Paints one row: monospace 0.875 rem, one line, no wrapping; with `show_hidden`, invisible
// format and control characters are drawn as muted code-point markers.
class LineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LineDelegate(QObject* parent, RowKind kind, bool show_hidden);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    RowKind kind_;
    bool show_hidden_;
};

class VirtualList : public QListView {
    Q_OBJECT
public:
    // `id`: the list's element id; `show_hidden`: the review diff's markers.
    VirtualList(QWidget* parent, const QString& id, RowKind kind, bool show_hidden = false);

    void set_lines(const std::vector<std::string>& lines, std::size_t width_row);
    void set_generated(std::size_t count, int key, LineListModel::Generator generator);
    // Re-reads the palette (background slot 2, text slot 4).
    void apply_theme();

    LineListModel* line_model() const { return model_; }
    // The text a row shows (markers included) and its element id.
    QString row_text(int row) const;
    QString row_element_id(int row) const;

    static QFont row_font();

private:
    QSize row_size_for(const std::string& widest) const;

    LineListModel* model_;
    bool show_hidden_;
    QString theme_key_;
};

}  // namespace lw
