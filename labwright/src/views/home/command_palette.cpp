#include "views/home/command_palette.hpp"

#include <QGraphicsDropShadowEffect>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>

#include "views/kit/kit.hpp"
#include "views/kit/scroll_area.hpp"
#include "core/visible_text.hpp"
#include "workflow/actions.hpp"
#include "workflow/click_listeners.hpp"
#include "workflow/launchers.hpp"
#include "views/window.hpp"

namespace lw {

namespace {

constexpr int key_role = Qt::UserRole + 1;

constexpr int text_indent = 12;

// Headings and rows alike start 12 px in from the panel's border; the selected row is filled
// with the active chip colours. Painted here rather than by item style rules, which indent
// only some of the items.
class PaletteRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        // A stack of marks on a row's text reaches no other row.
        painter->setClipRect(option.rect);
        const bool selected = option.state & QStyle::State_Selected;
        const bool heading = !(index.flags() & Qt::ItemIsSelectable);
        if (selected) painter->fillRect(option.rect, kit::colour(Slot::ActiveChipBackground));
        const QVariant font = index.data(Qt::FontRole);
        painter->setFont(font.isValid() ? font.value<QFont>() : option.font);
        // Colours of the theme shown now, not of the one the items were made in.
        painter->setPen(kit::colour(selected ? Slot::ActiveChipText : heading ? Slot::SecondaryText : Slot::Text));
        const QRect text = option.rect.adjusted(text_indent, 0, -text_indent, 0);
        const QString shown = kit::cut_right(painter->fontMetrics(), index.data(Qt::DisplayRole).toString(), text.width());
        painter->drawText(text, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), shown);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool heading = !(index.flags() & Qt::ItemIsSelectable);
        return QSize(option.rect.width(), heading ? 26 : 30);
    }
};

}  // namespace

CommandPaletteSection::CommandPaletteSection(QWidget* parent, PageContext& context) : PaletteSection(parent, context) {
    setObjectName(QStringLiteral("palette-overlay"));
    QVBoxLayout* outer = kit::vbox(this);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("palette-panel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setFixedWidth(560);
    panel_->setMaximumHeight(420);
    auto* shadow = new QGraphicsDropShadowEffect(panel_);
    shadow->setBlurRadius(15);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(0, 0, 0, 26));
    panel_->setGraphicsEffect(shadow);
    outer->addWidget(panel_, 0, Qt::AlignHCenter | Qt::AlignTop);
    outer->addStretch(1);
    QVBoxLayout* column = kit::vbox(panel_, 0, QMargins(1, 1, 1, 1));
    query_ = new QLineEdit(panel_);
    query_->setObjectName(QStringLiteral("palette-query"));
    query_->setPlaceholderText(kit::qstr(home::palette_placeholder));
    column->addWidget(query_);
    list_ = new QListWidget(panel_);
    list_->setObjectName(QStringLiteral("palette-list"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setItemDelegate(new PaletteRowDelegate(list_));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(list_, 1);
    // A press inside the panel that chooses nothing (the list's scroll bar, a heading, the edge)
    // leaves the keyboard in the query: Qt stops looking for a widget to focus at the panel,
    // whose proxy holds the focus already.
    panel_->setFocusProxy(query_);
    QObject::connect(query_, &QLineEdit::textChanged, this, [this] { refilter(Selection::First); });
    QObject::connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QVariant key = item->data(key_role);
        if (key.isValid()) choose(key.toString().toStdString());
    });
}

void CommandPaletteSection::open_palette() {
    // Every opening is a new palette: an empty query, its list built from that query alone and
    // the selection on the first row, whatever the last palette showed or chose.
    const QSignalBlocker quiet(query_);
    query_->clear();
    shown_.reset();
    refilter(Selection::First);
    choosing_ = false;
    focus_pending_ = true;
}

void CommandPaletteSection::dismiss_palette() {
    focus_pending_ = false;
    hide();
}

void CommandPaletteSection::apply(const Workbench& wb, const frame::HomeFrame&) {
    kit::set_style(panel_, QStringLiteral("#palette-panel { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                          " QLineEdit#palette-query { background: %1; color: %3; border: none;"
                                          " border-bottom: 1px solid %2; padding: 10px 12px; font-size: 14px; }"
                                          " QListWidget#palette-list { background: %1; color: %3; border: none;"
                                          " font-size: 14px; outline: none; }")
                               .arg(kit::css(Slot::PanelBackground), kit::css(Slot::Border), kit::css(Slot::Text)));
    style_scroll_bars(list_);
    std::vector<home::PaletteGroup> groups = home::palette_groups(wb.scenes, wb.runs);
    if (groups != groups_) {
        // Rows that arrive while it is open join the list under the selection the user made.
        groups_ = std::move(groups);
        refilter(Selection::Kept);
    }
    if (focus_pending_ && isVisible()) {
        focus_pending_ = false;
        query_->setFocus(Qt::OtherFocusReason);
        // Laid out only now that it is shown: the list starts at its top.
        list_->scrollToTop();
    }
}

std::string CommandPaletteSection::selected_key() const {
    const QListWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected()) return {};
    const QVariant key = item->data(key_role);
    return key.isValid() ? key.toString().toStdString() : std::string();
}

void CommandPaletteSection::refilter(Selection selection) {
    std::vector<home::PaletteGroup> filtered = home::filter_palette(groups_, query_->text().toStdString());
    const std::string keep = selection == Selection::Kept ? selected_key() : std::string();
    if (shown_ == filtered) {
        // The list shows these groups already; a new query still starts at its first match.
        if (selection == Selection::First) select_first();
        return;
    }
    shown_ = std::move(filtered);
    list_->clear();
    QListWidgetItem* select = nullptr;
    for (const home::PaletteGroup& group : *shown_) {
        auto* heading = new QListWidgetItem(kit::checked_qstr(group.name), list_);
        heading->setFlags(Qt::NoItemFlags);
        QFont font = heading->font();
        font.setPixelSize(kit::small_px);
        font.setWeight(QFont::DemiBold);
        heading->setFont(font);
        for (const home::PaletteItem& item : group.items) {
            auto* row = new QListWidgetItem(kit::checked_qstr(item.label), list_);
            row->setData(key_role, QString::fromStdString(item.key));
            if (!keep.empty() && item.key == keep) select = row;
        }
    }
    if (shown_->empty()) {
        // Nothing to choose: Enter finds no selected item and does nothing.
        auto* none = new QListWidgetItem(kit::qstr(home::palette_no_matches), list_);
        none->setFlags(Qt::NoItemFlags);
    }
    if (select) list_->setCurrentItem(select);
    else select_first();
}

void CommandPaletteSection::select_first() {
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->flags() & Qt::ItemIsSelectable) {
            list_->setCurrentRow(row);
            // Its group's heading above it shows too.
            list_->scrollToTop();
            return;
        }
}

void CommandPaletteSection::move_selection(int step) {
    const int count = list_->count();
    if (count == 0) return;
    int row = list_->currentRow();
    for (int i = 0; i < count; ++i) {
        row += step;
        if (row < 0 || row >= count) return;  // no wrap at the ends
        if (list_->item(row)->flags() & Qt::ItemIsSelectable) {
            list_->setCurrentRow(row);
            list_->scrollToItem(list_->item(row));
            return;
        }
    }
}

const QWidget* CommandPaletteSection::query_input() const { return query_; }

void CommandPaletteSection::run_step(PaletteStep step) {
    switch (step) {
    case PaletteStep::Previous: move_selection(-1); return;
    case PaletteStep::Next: move_selection(1); return;
    case PaletteStep::Choose:
        if (const std::string chosen = selected_key(); !chosen.empty()) choose(chosen);
        return;
    case PaletteStep::Dismiss:
        // Escape clears a query first; an empty one closes the overlay as Escape on the screen does.
        if (!query_->text().isEmpty()) query_->clear();
        else QTimer::singleShot(0, this, [this] { close_overlay_from_palette(); });
        return;
    case PaletteStep::Stay: return;  // the query is the palette's one stop
    }
}

void CommandPaletteSection::choose(const std::string& key) {
    if (choosing_) return;
    if (!shown_) return;
    for (const home::PaletteGroup& group : *shown_)
        for (const home::PaletteItem& item : group.items)
            if (item.key == key) {
                choosing_ = true;
                // Leave the key event first; the choice changes the window.
                QTimer::singleShot(0, this, [this, item] { run_choice(item); });
                return;
            }
}

namespace {
template <class... Body>
struct Overloaded : Body... {
    using Body::operator()...;
};
// clang 14 deduces no aggregate's arguments without a guide.
template <class... Body>
Overloaded(Body...) -> Overloaded<Body...>;
}  // namespace

void CommandPaletteSection::run_choice(const home::PaletteItem& item) {
    choosing_ = false;
    if (!context_.workbench.panes.palette_open()) return;  // closed meanwhile
    // One body per kind of item: a kind without one does not build.
    std::visit(Overloaded{
                   [this](const home::CommandChoice& command) {
                       context_.choose_palette_command();
                       // After the close has taken effect, so that an action that opens something
                       // finds the palette gone.
                       QTimer::singleShot(0, this, [this, action = command.action] { context_.run_action(action); });
                   },
                   [this](const home::RunChoice& run) { context_.choose_run(run); },
                   [this](const ArmChoice& arm) { context_.choose_arm(arm); },
               },
               item.choice);
}

void CommandPaletteSection::close_overlay_from_palette() {
    if (context_.workbench.panes.palette_open()) context_.close_overlay();
}

}  // namespace lw
