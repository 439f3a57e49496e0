/*
 * Gives the pane bodies their base widget, their buttons and the style these share. Both button()
 * overloads end in the second one, which makes a PaneButton and connects it; the first only
 * supplies a click that reports the element id to the page context. A button that may be cut keeps
 * its whole text and shortens a copy at each paint, so its size hint stays that of the whole
 * label.
 */
#include "views/overlay/pane_body.hpp"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "views/kit/text_bounds.hpp"
#include "views/kit/text_width.hpp"

namespace lw {

namespace {

// A pane's plain button: in a row narrower than its buttons it shrinks below its label, which
// it then paints cut with "…", its whole label in the tooltip (property "elide" true). It still
// asks for its whole label's width.
class PaneButton : public QPushButton {
public:
    PaneButton(QWidget* parent, bool cuts) : QPushButton(parent), cuts_(cuts) {
        setProperty("elide", cuts);
        // Preferred lets a row squeeze the button down to minimumSizeHint(); Fixed holds it at its
        // size hint.
        setSizePolicy(cuts ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize minimumSizeHint() const override {
        const QSize whole = sizeHint();
        if (!cuts_) return whole;
        // Capped at the whole width, so that a very short label does not get a minimum above its
        // size hint.
        return QSize(std::min(whole.width(), fontMetrics().horizontalAdvance(QStringLiteral("M…")) + 2 * kit::rem_px),
                     whole.height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
        QString whole = text();
        // A literal ampersand is doubled in button text, so "A && B" is measured as "A & B"; after
        // a cut it is doubled again, or the style would take it for a shortcut mark.
        whole.replace(QStringLiteral("&&"), QStringLiteral("&"));
        const bool cut = fontMetrics().horizontalAdvance(whole) > room;
        if (cut) {
            option.text = kit::cut_right(fontMetrics(), whole, room);
            option.text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        }
        const QString tip = cut ? whole : QString();
        // Renewed at each paint, so the tooltip goes once the button is wide enough.
        kit::set_plain_tip(this, tip);
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    bool cuts_;
};

}  // namespace

PaneBody::PaneBody(QWidget* parent, PageContext& context) : QWidget(parent), context_(context) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QPushButton* PaneBody::button(const QString& id, Fit fit) {
    // The listener holds its own copy of the id, as it outlives this call.
    return button(id, [this, element_id = id.toStdString()] { context_.click(element_id); }, fit);
}

QPushButton* PaneBody::button(const QString& name, std::function<void()> click, Fit fit) {
    auto* b = new PaneButton(this, fit == Fit::Cut);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, std::move(click));
    return b;
}

namespace pane {

QString button_style() {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 5px; padding: 3px 10px; }"
               "QPushButton:disabled { color: %4; }")
        .arg(kit::css(Slot::ChipBackground), kit::css(Slot::ChipText), kit::css(Slot::Border), kit::css(Slot::MutedText));
}

kit::TextLabel* label(QWidget* parent, const char* id, bool wrap) {
    auto* l = new kit::TextLabel(parent, QString::fromLatin1(id));
    l->setWordWrap(wrap);
    return l;
}

}  // namespace pane

}  // namespace lw
