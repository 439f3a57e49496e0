// The plain-text label of the kit, with its measures kept.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QTextLayout>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/theme.hpp"
#include "views/kit/look.hpp"

class QAction;

namespace lw::kit {

// A label that shows service text literally (Qt::PlainText: never HTML) in one colour.
// With `elide` it keeps to one line and cuts with "…" where the text does not fit (property
// "elide" true); text() answers the text as given, or its first line_characters characters and
// "…" when it is longer (text_bounds.hpp), the most a line can show, so a long service text is
// never laid out whole. An eliding label cut below its text's width carries the text in its
// tooltip, as much of it as the screen holds (bounded_tip). A wrapping label breaks a word
// wider than its line (a long topic name, a number of 300 digits) between its characters
// instead of widening its column, and lays out at most wrap_characters of a text: the head, a
// last row counting the rest (left_out_note), as much of the text as the screen holds in its
// tooltip, and the whole text behind "Copy whole text" in its context menu.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(QWidget* parent, const QString& id, bool elide = false);
    // Text, colour slot, pixel size, weight (400 normal, 600 semibold, 700 bold).
    void apply(const Shown& text, Slot colour, int pixel_size = normal_px, int weight = 400);
    // An eliding label given the head of `whole` (a line that shows a bounded part of its
    // text): the head as apply shows it, and whole's tooltip (bounded_tip) whenever the head is
    // not all of it.
    void apply_head(const Shown& head, const Shown& whole, Slot colour, int pixel_size = normal_px, int weight = 400);
    // An eliding label whose text ends with `end` cuts before it, so that the end stays whole
    // ("B · Frozen failing… · seed 13") while there is room for it and a letter; empty: none kept.
    void keep_end(const Shown& end);
    // With an end kept, a start that stays whole too ("A · " of "A · Frozen failing… · seed 13"):
    // the cut falls in what lies between while a letter of it is left; empty: none kept.
    void keep_start(const Shown& start);
    // A kept start of which only `least` (its head) and the first characters of the value after
    // it stay whole: that value gives way first ("Paired simulation · 5e1f… · Healthy known-good ·
    // seed 7"), then what lies between is cut down to its first word, then least's words, each
    // piece keeping its head ("Paired… · 5e1f… · Healthy… · seed 7"); the order in full at
    // cut_giving_start.
    void keep_start(const Shown& start, const Shown& least);
    template <RawText T>
    void apply(const T&, Slot, int = normal_px, int = 400) {
        refuse_raw_text<T>();
    }
    template <RawText T>
    void keep_end(const T&) { refuse_raw_text<T>(); }
    template <RawText T>
    void keep_start(const T&) { refuse_raw_text<T>(); }

    // A wrapping label asks for its longest word whole up to this many average characters
    // (6 unless told), and breaks a longer word between its characters where its column is
    // narrower.
    void set_least_word(int characters);

    // An eliding label that may take up to `rows` rows (1 unless told): where one row does not
    // hold its text it wraps as a wrapping label does, and only its last row is cut with "…".
    // It keeps the room of all its rows at every width, so the controls below it stay where
    // they are whatever rows its text takes.
    void set_rows(int rows);
    // The rows it paints at the current width, as shown_text() cuts them.
    QStringList shown_rows() const;

    // A wrapping label's lines at content width `width`, as laid out where a word of it is wider
    // than its line.
    QStringList wrapped_lines(int width) const;

    // The text as it is painted at the current width: whole, or cut with "…".
    QString shown_text() const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Sets a kept start or end (`place`) and cuts again.
    void keep(QString& place, const Shown& part);
    // The text on one line, and its width.
    QString one_line() const;
    qreal whole_width() const;
    // Whether the label wraps and a word of its text is wider than `width` (a content width).
    bool breaks_words(int width) const;
    // The text as a wrapping label lays it out: a number and the unit after it ("0.40 s", "240
    // messages") joined by a space that does not break.
    QString wrap_text() const;
    // The text laid out at `width`, words wider than it broken anywhere; the height it takes.
    qreal lay_out_anywhere(QTextLayout& layout, qreal width) const;
    QString cut(const QString& line, qreal whole, int width) const;
    // The cut of a text whose kept start gives way in part (keep_start with a least head); empty
    // where even the first word of the middle and a letter of the start do not fit.
    QString cut_giving_start(const QString& head, int room) const;
    std::optional<QSize> one_line_size() const;
    void update_tip();
    // A wrapping label cut before layout offers its whole text (`whole`; empty: not cut) to copy.
    void offer_copy(const QString& whole);
    bool elide_;
    // An eliding label's whole text (through the widgets' check), its tooltip made from it when
    // first needed, and whether text() holds only its head.
    std::string tip_source_;
    QString tip_;
    bool tip_made_ = false;
    QSize tip_room_;  // the room the tooltip was made for
    bool head_only_ = false;
    bool wrap_cut_ = false;  // a wrapping label holds only its text's head (wrap_characters)
    QAction* copy_ = nullptr;  // its context menu's copy of the whole text, while it is cut
    QString kept_end_;
    QString kept_start_;
    QString kept_start_least_;
    int rows_ = 1;
    int least_word_ = 6;  // the start's head that stays whole; the start itself when none gives way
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
        QStringList rows;  // the shown text's rows
        qreal whole = -1;  // the one-line text's width
        qreal longest_word = -1;
        bool glued = false;  // wrap_text joined a number to its unit
    };
    mutable Measures measures_;
    Measures& measures() const;
};

}  // namespace lw::kit
