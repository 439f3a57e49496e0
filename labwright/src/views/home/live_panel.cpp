/*
 * Shows a live job in two widgets: a panel with a status pill, headline, facts and a note on
 * samples, and a list of events. Both build their fixed children once in the constructor and fill
 * them later from the same optional live panel model in the home frame. Each keeps its own copy of
 * the model it last showed and returns early when neither that nor the theme calls for new work.
 * The event list also matches its rows to the model's events through a row pool keyed by sequence
 * number.
 */
#include "views/home/live_panel.hpp"

#include "views/kit/scroll_area.hpp"

#include "protocol/number_text.hpp"

namespace lw {

LivePanelSection::LivePanelSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("live-panel"));
    set_panel(Slot::PanelBackground, Slot::Border, 8);
    // It gives way to the event list and the dock: what no longer fits scrolls inside it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // This 1 px margin and the content's 19 px together put the texts 20 px inside the panel's
    // edge, while the scroll area itself stays clear of the outermost pixel.
    QVBoxLayout* outer = kit::vbox(this, 0, QMargins(1, 1, 1, 1));
    auto* content = new QWidget(this);
    QVBoxLayout* column = kit::vbox(content, 12, QMargins(19, 19, 19, 19));
    auto* pill_row = new QWidget(content);
    QHBoxLayout* pills = kit::hbox(pill_row, 8);
    pill_ = new kit::TonePill(pill_row, QStringLiteral("live-panel-pill"));
    pills->addWidget(pill_);
    pills->addStretch(1);
    column->addWidget(pill_row);
    headline_ = new kit::TextLabel(content, QStringLiteral("live-headline"), true);
    column->addWidget(headline_);
    // The loop indexes this array by the size of fact_labels_, so it needs at least that many ids.
    // Ids and model facts meet by position only: reordering one side without the other puts values
    // under the wrong object names.
    constexpr const char* fact_ids[] = {"live-fact-job", "live-fact-ownership", "live-fact-elapsed", "live-fact-last-report"};
    for (std::size_t i = 0; i < fact_labels_.size(); ++i) {
        auto* row = new QWidget(content);
        QHBoxLayout* line = kit::hbox(row, 8);
        // The value takes the bare id and the label a suffix: "live-fact-job" is the value,
        // "live-fact-job-label" its label.
        fact_labels_[i] = new kit::TextLabel(row, QStringLiteral("%1-label").arg(QLatin1String(fact_ids[i])));
        fact_labels_[i]->setFixedWidth(110);
        fact_values_[i] = new kit::TextLabel(row, QString::fromLatin1(fact_ids[i]), true);
        line->addWidget(fact_labels_[i]);
        line->addWidget(fact_values_[i], 1);
        column->addWidget(row);
    }
    divider_ = new QWidget(content);
    divider_->setObjectName(QStringLiteral("live-divider"));
    divider_->setAttribute(Qt::WA_StyledBackground);
    divider_->setFixedHeight(1);
    column->addWidget(divider_);
    samples_title_ = new kit::TextLabel(content, QStringLiteral("live-samples-title"), true);
    column->addWidget(samples_title_);
    samples_note_ = new kit::TextLabel(content, QStringLiteral("live-samples-note"));
    // Wrapping and the zero minimum width let the note narrow with the panel instead of holding it
    // open, and 560 px caps its line length in a wide one.
    samples_note_->setWordWrap(true);
    samples_note_->setMaximumWidth(560);
    samples_note_->setMinimumWidth(0);
    column->addWidget(samples_note_);
    column->addStretch(1);
    scroll_ = vertical_scroll_area(this, content, QStringLiteral("live-panel-scroll"));
    outer->addWidget(scroll_);
}

// A frame without a live panel model leaves the last shown content in place.
void LivePanelSection::apply(const Workbench&, const frame::HomeFrame& frame) {
    if (frame.live_panel) apply_model(*frame.live_panel);
}

void LivePanelSection::apply_model(const home::LivePanelModel& m) {
    // renew() stands first so that it runs on every call, whatever the model comparison would say.
    // On the first call last_ is empty, so the widgets are always filled then.
    if (!theme_.renew() && last_ && *last_ == m) return;
    last_ = m;
    pill_->apply(m.pill_text, m.pill_tone);
    headline_->apply(m.headline, Slot::Text, kit::large_px, 600);
    // Both sizes bound the index, so a model with fewer or more facts than rows is never read or
    // written out of range.
    for (std::size_t i = 0; i < fact_labels_.size() && i < m.facts.size(); ++i) {
        fact_labels_[i]->apply(m.facts[i].label, Slot::SecondaryText);
        fact_values_[i]->apply(m.facts[i].value, Slot::Text);
    }
    // The colour is written into the style text as a value, so it has to be set again after a
    // theme change even when the model is equal.
    kit::set_style(divider_, QStringLiteral("background: %1;").arg(kit::css(Slot::Border)));
    samples_title_->apply(home::live_samples_title, Slot::Text, kit::normal_px + 2, 600);
    samples_note_->apply(home::live_samples_note, Slot::DescriptionText);
}

// One event: its time (64 px, SecondaryText) and "{kind} · #{sequence}" in its tone.
class LiveEventRowWidget : public QWidget {
public:
    LiveEventRowWidget(QWidget* parent, const std::string& key) : QWidget(parent) {
        // The name must be set before the children are made, since theirs derive from it: key "17"
        // gives "live-event-17", then "live-event-17-time".
        setObjectName(QStringLiteral("live-event-") + QString::fromStdString(key));
        // A plain QWidget subclass paints its style sheet's background and border only with this
        // attribute.
        setAttribute(Qt::WA_StyledBackground);
        QHBoxLayout* row = kit::hbox(this, 8, QMargins(0, 4, 0, 5));
        time_ = new kit::TextLabel(this, objectName() + QStringLiteral("-time"));
        time_->setFixedWidth(64);
        text_ = new kit::TextLabel(this, objectName() + QStringLiteral("-text"), true);
        row->addWidget(time_);
        row->addWidget(text_, 1);
    }
    void apply(const home::LiveEventRow& e) {
        // The id selector keeps the bottom line on the row itself; an unscoped rule would reach
        // the labels inside it too.
        kit::set_style(this, QStringLiteral("#%1 { border: none; border-bottom: 1px solid %2; background: transparent; }")
                                 .arg(objectName(), kit::css(Slot::Border)));
        time_->apply(e.time_text, Slot::SecondaryText);
        text_->apply(e.text, e.slot);
    }

private:
    kit::TextLabel* time_;
    kit::TextLabel* text_;
};

LiveEventsSection::LiveEventsSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("live-events"));
    QVBoxLayout* outer = kit::vbox(this);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("live-events-content"));
    content_->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* column = kit::vbox(content_, 4, QMargins(12, 12, 12, 12));
    auto* header = new QWidget(content_);
    QHBoxLayout* head = kit::hbox(header);
    title_ = new kit::TextLabel(header, QStringLiteral("live-events-title"));
    order_ = new kit::TextLabel(header, QStringLiteral("live-events-order"));
    head->addWidget(title_);
    head->addStretch(1);
    head->addWidget(order_);
    column->addWidget(header);
    // The header is layout item 0 and this text item 1, hence the 2 given to the row pool below. A
    // hidden widget keeps its place in the layout, so the number holds with or without events.
    empty_ = new kit::TextLabel(content_, QStringLiteral("live-events-empty"));
    column->addWidget(empty_);
    column->addStretch(1);
    // Rows go between the empty text and the stretch.
    rows_ = std::make_unique<kit::RowPool<LiveEventRowWidget>>(
        column, [this](const std::string& key) { return new LiveEventRowWidget(content_, key); }, 2);
    scroll_ = vertical_scroll_area(this, content_, QStringLiteral("live-events-scroll"));
    outer->addWidget(scroll_);
}

void LiveEventsSection::apply(const Workbench&, const frame::HomeFrame& frame) {
    if (frame.live_panel) apply_model(*frame.live_panel);
}

void LiveEventsSection::apply_model(const home::LivePanelModel& m) {
    if (!theme_.renew() && last_ && *last_ == m) return;
    last_ = m;
    kit::set_style(scroll_, QStringLiteral("QScrollArea#live-events-scroll { background: %1; border: 1px solid %2;"
                                           " border-radius: 8px; }")
                                .arg(kit::css(Slot::PanelBackground), kit::css(Slot::Border)));
    kit::set_style(content_, QStringLiteral("#live-events-content { background: %1; }").arg(kit::css(Slot::PanelBackground)));
    title_->apply("Events", Slot::Text, kit::normal_px, 600);
    order_->apply("newest first", Slot::SecondaryText, kit::small_px);
    kit::set_visible(empty_, m.events.empty());
    empty_->apply(home::live_events_empty, Slot::SecondaryText);
    std::vector<std::string> keys;
    keys.reserve(m.events.size());
    // Keys follow the model's order and nothing here sorts them, so the "newest first" caption
    // relies on the model: events 13, 12, 11 give the keys "13", "12", "11".
    for (const auto& e : m.events) keys.push_back(num::uint_text(e.sequence));
    const auto& rows = rows_->sync(keys);
    // Row i is filled from event i, which relies on sync() returning the rows in the order of the
    // keys.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->apply(m.events[i]);
}

}  // namespace lw
