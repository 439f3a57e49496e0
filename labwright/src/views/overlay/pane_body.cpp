#include "views/overlay/pane_body.hpp"

namespace lw {

PaneBody::PaneBody(QWidget* parent, PageContext& context) : QWidget(parent), context_(context) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QPushButton* PaneBody::button(const QString& id) {
    auto* b = new QPushButton(this);
    b->setObjectName(id);
    b->setFocusPolicy(Qt::NoFocus);
    const std::string element_id = id.toStdString();
    connect(b, &QPushButton::clicked, this, [this, element_id] { context_.click(element_id); });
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
