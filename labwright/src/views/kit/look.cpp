/*
 * Turns palette slots and display text into Qt values and applies them to widgets only where they
 * differ. set_text and set_button_text put their text through screen_text first, and button text
 * then has its ampersands doubled. Colours are read from the current palette at each call and
 * stored as plain values, so a caller has to call again after a theme change to show the new ones.
 */
#include "views/kit/look.hpp"

#include <QFont>
#include <QPalette>

#include "core/visible_text.hpp"

namespace lw::kit {

QColor colour(Slot slot) {
    const Rgb rgb = current_palette()[slot];
    // Red sits in the top byte of the 24 bits: 0x336699 gives 51, 102, 153.
    return QColor(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff));
}

QString css(Slot slot) {
    static const char digits[] = "0123456789abcdef";
    const Rgb rgb = current_palette()[slot];
    QString out(7, QLatin1Char('#'));
    // Fills from the right, lowest four bits first: i = 0 writes out[6] and i = 5 writes out[1],
    // which leaves the '#' at 0.
    for (int i = 0; i < 6; ++i) out[6 - i] = QLatin1Char(digits[(rgb >> (4 * i)) & 0xf]);
    return out;
}

// The length goes along because a string_view need not end in a null byte.
QString qid(std::string_view id) { return QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())); }
QString qstr(const Shown& text) { return qid(text.str()); }

QString checked_qstr(const Shown& text) { return qid(screen_text(text.str())); }

QString button_text(const Shown& text) { return checked_button_text(text.str()); }

QString checked_button_text(std::string_view checked) {
    QString out = qid(screen_text(checked));
    // "R&D" becomes "R&&D". The input must not be doubled already, or "&&" would grow to four.
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

void set_text(QLabel* label, const Shown& text) {
    const QString value = qid(screen_text(text.str(), TextShape::Paragraph));
    if (label->text() != value) label->setText(value);
}

void set_button_text(QPushButton* button, const Shown& text) {
    const QString value = button_text(text);
    if (button->text() != value) button->setText(value);
}

void set_style(QWidget* widget, const QString& style_sheet) {
    if (widget->styleSheet() != style_sheet) widget->setStyleSheet(style_sheet);
}


void set_visible(QWidget* widget, bool visible) {
    // isHidden, not isVisible: a widget inside a hidden parent still keeps its own flag.
    if (widget->isHidden() == visible) widget->setVisible(visible);
}

void set_enabled(QWidget* widget, bool enabled) {
    if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

void set_fixed_height(QWidget* widget, int height) {
    if (widget->minimumHeight() != height || widget->maximumHeight() != height) widget->setFixedHeight(height);
}

void set_fixed_width(QWidget* widget, int width) {
    if (widget->minimumWidth() != width || widget->maximumWidth() != width) widget->setFixedWidth(width);
}

void mark_active(QWidget* widget, bool active) {
    // A missing property also reads as false, so validity is checked too: a first call with false
    // still creates it.
    if (widget->property("active").toBool() != active || !widget->property("active").isValid())
        widget->setProperty("active", active);
}

// Font and palette rather than a style sheet of its own: a theme toggle then restyles a
// label with a palette change instead of a style sheet parse and polish per label.
void set_label_look(QLabel* label, Slot colour, int pixel_size, int weight) {
    QFont f = label->font();
    f.setPixelSize(pixel_size);
    f.setWeight(static_cast<QFont::Weight>(weight));
    // An inherited font can equal the wanted one by chance; without the attribute check the label
    // would go on following its parent's font.
    if (f != label->font() || !label->testAttribute(Qt::WA_SetFont)) label->setFont(f);
    const QColor text_colour = kit::colour(colour);
    if (label->palette().color(QPalette::WindowText) != text_colour || !label->testAttribute(Qt::WA_SetPalette)) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text_colour);
        p.setColor(QPalette::Text, text_colour);
        // A label inside a button draws with the button's text role.
        p.setColor(QPalette::ButtonText, text_colour);
        label->setPalette(p);
    }
}

int ellipsis_width(const QWidget* widget) {
    return widget->fontMetrics().horizontalAdvance(QStringLiteral("…"));
}

QHBoxLayout* hbox(QWidget* owner, int spacing, QMargins margins) {
    // A non-null owner gets the layout installed on it, so it must not have a layout yet.
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QVBoxLayout* vbox(QWidget* owner, int spacing, QMargins margins) {
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

}  // namespace lw::kit
