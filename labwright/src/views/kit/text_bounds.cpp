#include "views/kit/text_bounds.hpp"

#include <QFontMetricsF>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "protocol/display_text.hpp"
#include "protocol/number_text.hpp"
#include "protocol/utf8.hpp"

namespace lw::kit {

namespace {

constexpr char32_t marker_open = 0x27E8;

// One piece of a shown text: a marker whole, else one character. An isolate mark has no
// width and counts as no character; a stacking mark sits on the character before it.
struct Piece {
    std::size_t length = 1;
    std::size_t chars = 1;
    char32_t code_point = 0;
    bool isolate = false;
    bool stacks = false;
};

Piece piece_at(std::string_view text, std::size_t at) {
    Piece p;
    const bool valid = utf8::decode(text, at, p.code_point, p.length);
    if (!valid) return p;
    if (is_isolate_mark(p.code_point)) {
        p.isolate = true;
        p.chars = 0;
    } else if (p.code_point == marker_open) {
        const std::size_t close = text.find("⟩", at);
        if (close != std::string_view::npos && close - at <= 16) {
            p.length = close + 3 - at;
            p.chars = utf8::char_count(text.substr(at, p.length));
        }
    } else {
        p.stacks = is_stacking_mark(p.code_point);
    }
    return p;
}

std::size_t shown_chars(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Piece p = piece_at(text, i);
        count += p.chars;
        i += p.length;
    }
    return count;
}

}  // namespace

Shown left_out_note(std::size_t characters) {
    return "… " + shown_uint(characters) + (characters == 1 ? Shown(" more character") : Shown(" more characters")) + " not shown";
}

QString bounded_tip(std::string_view shown, const QFont& font, QSize room) {
    const QFontMetricsF metrics(font);
    const qreal width = std::max<qreal>(room.width(), metrics.averageCharWidth() * 8);
    const auto max_rows = static_cast<std::size_t>(std::max(1.0, room.height() / metrics.lineSpacing() - 1));
    QHash<QString, qreal> advances;  // a text repeats its characters
    const auto advance = [&](std::string_view piece) {
        const QString text = QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
        auto known = advances.constFind(text);
        if (known != advances.constEnd()) return *known;
        const qreal a = metrics.horizontalAdvance(text);
        advances.insert(text, a);
        return a;
    };

    std::vector<std::string> rows;
    std::size_t row_start = 0, space_after = std::string_view::npos, i = 0;
    qreal row_width = 0, width_after_space = 0;
    bool full = false;
    while (i < shown.size()) {
        if (shown[i] == '\n') {
            rows.emplace_back(shown.substr(row_start, i - row_start));
            row_start = ++i;
            row_width = 0;
            space_after = std::string_view::npos;
            if (rows.size() > max_rows) {
                full = true;
                break;
            }
            continue;
        }
        const Piece p = piece_at(shown, i);
        const qreal w = p.isolate || p.stacks ? 0 : advance(shown.substr(i, p.length));
        if (row_width + w > width && i > row_start && !p.stacks) {
            // Break after the last space of the row when it is in the row's second half.
            const bool at_space = space_after != std::string_view::npos && width_after_space > width / 2;
            const std::size_t end = at_space ? space_after : i;
            rows.emplace_back(shown.substr(row_start, end - row_start));
            row_start = end;
            row_width = at_space ? row_width - width_after_space : 0;
            space_after = std::string_view::npos;
            if (rows.size() > max_rows) {
                full = true;
                break;
            }
        }
        row_width += w;
        i += p.length;
        if (p.code_point == ' ') {
            space_after = i;
            width_after_space = row_width;
        }
    }
    // The rows stop one past what the font's line spacing allows: where the text ends on that
    // row it is shown whole, else the note takes that row's place.
    std::size_t left_out = 0;
    if (full) {
        left_out = shown_chars(rows.back()) + shown_chars(shown.substr(row_start));
        rows.pop_back();
    } else {
        rows.emplace_back(shown.substr(row_start));
    }
    close_isolates_per_row(rows);
    // A row is as high as the fonts that draw it lay it out: a row of CJK or Hangul drawn in a
    // fallback font is taller than the tooltip font's line spacing. The rows are kept while they
    // and the note fit the room's height.
    const auto height_of = [&font](const QString& text) {
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, text).height();
    };
    const qreal note_height = height_of(left_out_note(shown_chars(shown)).str().c_str());
    qreal height = 0;
    std::size_t kept = 0;
    for (; kept < rows.size(); ++kept) {
        const qreal row = height_of(QString::fromStdString(rows[kept]));
        const bool last = kept + 1 == rows.size() && left_out == 0;
        if (height + row + (last ? 0 : note_height) > room.height() && kept > 0) break;
        height += row;
    }
    for (std::size_t k = kept; k < rows.size(); ++k) left_out += shown_chars(rows[k]);
    rows.resize(kept);
    std::string tip;
    for (const std::string& row : rows) {
        if (!tip.empty() || &row != &rows.front()) tip += '\n';
        tip += row;
    }
    if (left_out > 0) tip += "\n" + left_out_note(left_out).str();
    QString given = QString::fromStdString(tip);
    // The rows laid out together, as the tooltip lays them out, may take a little more than
    // each alone: a row more goes to the note where they do.
    while (rows.size() > 1 && height_of(given) > room.height()) {
        left_out += shown_chars(rows.back());
        rows.pop_back();
        std::string fewer;
        for (const std::string& row : rows) fewer += (fewer.empty() && &row == &rows.front() ? "" : "\n") + row;
        fewer += "\n" + left_out_note(left_out).str();
        given = QString::fromStdString(fewer);
    }
    return given;
}

QSize tip_room(const QWidget* widget) {
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize room = area.size() * 3 / 4;
    if (widget && widget->isVisible()) {
        // The pointer's offset to the tip and the tip's frame, which Qt adds around its rows.
        constexpr int pointer_and_frame_px = 32;
        const QRect placed(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        const int above = placed.top() - area.top(), below = area.bottom() - placed.bottom();
        room.setHeight(std::min(room.height(), std::max(above, below) - pointer_and_frame_px));
    }
    // A row or two always: a widget off its screen still gets a tip.
    room.setHeight(std::max(room.height(), 3 * QFontMetrics(QToolTip::font()).lineSpacing()));
    return room;
}

namespace {

constexpr const char* tip_source_property = "lw-tip-source";

// Makes a widget's tip again for the room it has where it opens.
class TipRoom : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QString given = plain_bounded_tip(widget, widget->property(tip_source_property).toString());
            if (widget->toolTip() != given) widget->setToolTip(given);
        }
        return false;
    }
};

}  // namespace

QString plain_bounded_tip(const QWidget* widget, const QString& tip) {
    if (tip.isEmpty()) return tip;
    const QByteArray utf8 = tip.toUtf8();
    const QString bounded =
        bounded_tip(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), QToolTip::font(), tip_room(widget));
    return Qt::mightBeRichText(bounded) ? Qt::convertFromPlainText(bounded, Qt::WhiteSpacePre) : bounded;
}

void set_plain_tip(QWidget* widget, const QString& tip) {
    if (widget->property(tip_source_property).toString() == tip && (tip.isEmpty() || !widget->toolTip().isEmpty())) return;
    widget->setProperty(tip_source_property, tip);
    if (!tip.isEmpty() && !widget->property("lw-tip-room").toBool()) {
        static TipRoom* const filter = new TipRoom(qApp);
        widget->installEventFilter(filter);
        widget->setProperty("lw-tip-room", true);
    }
    const QString given = plain_bounded_tip(widget, tip);
    if (widget->toolTip() != given) widget->setToolTip(given);
}

}  // namespace lw::kit
