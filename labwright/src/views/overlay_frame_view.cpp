/*
 * Builds the fixed frame of widgets around one detail pane and refreshes it from the Workbench.
 * The constructor lays out the header, tabs, status lines, history column, pane column and footer;
 * apply then turns the Workbench into an OverlayFrameModel and copies its texts and states into
 * those widgets. Rows whose number varies come from row pools that are synced by key. Pane bodies
 * are made on first use and kept in a stacked widget. Clicks go the other way: the chips and the
 * clickable status line pass an element id to the PageContext.
 */
#include "views/overlay_frame_view.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "views/model/overlay_frame.hpp"
#include "views/model/pane_actions.hpp"

namespace lw {
namespace {

// The rule names the widget by its object name, so the background does not spread to child
// widgets. The id given here must equal the name set with setObjectName, or the rule matches
// nothing.
QString bar_style(const char* id, Slot background) {
    return QStringLiteral("#%1 { background: %2; }").arg(QString::fromLatin1(id), kit::css(background));
}

// Converts by number, not by name: the two enums must give the same value to the same colour, so a
// change to one has to be made in the other too.
Slot slot_of(home::Slot slot) { return static_cast<Slot>(static_cast<std::uint8_t>(slot)); }

// Gives the chip ids in chip order, so that the widget at index i of a synced pool belongs to
// chips[i].
std::vector<std::string> chip_keys(const std::vector<home::Chip>& chips) {
    std::vector<std::string> keys;
    keys.reserve(chips.size());
    for (const auto& c : chips) keys.push_back(c.id);
    return keys;
}

// Distinct keys for rows that may share an id (a job listed twice).
std::vector<std::string> distinct(std::vector<std::string> keys) {
    // Appends a newline and the count of earlier rows with the same id, comparing only the part
    // before the newline. Three keys "a", "a", "a" become "a", "a\n1", "a\n2"; the first keeps its
    // plain id. The chip method cuts the suffix off again.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::size_t n = 0;
        for (std::size_t j = 0; j < i; ++j)
            if (keys[j].substr(0, keys[j].find('\n')) == keys[i]) ++n;
        if (n) keys[i] += "\n" + std::to_string(n);
    }
    return keys;
}

}  // namespace

// The id serves twice: as the label's object name and, kept as a std::string, as the id reported
// on a click.
ClickLine::ClickLine(QWidget* parent, const QString& id, PageContext& context)
    : kit::TextLabel(parent, id, true), context_(context), id_(id.toStdString()) {}

// Touches the cursor only when the state changes, so calling it on every render costs nothing.
void ClickLine::set_clickable(bool clickable) {
    if (clickable == clickable_) return;
    clickable_ = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// A click counts when the left button is released inside the label, so moving off it before the
// release cancels. Other releases go on to the base class.
void ClickLine::mouseReleaseEvent(QMouseEvent* event) {
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        context_.click(id_);
        return;
    }
    kit::TextLabel::mouseReleaseEvent(event);
}

// Makes a chip that reports its element id when clicked. The id may be a pool key with a suffix
// from distinct: "job\n1" yields a chip named "job" that also clicks as "job", so two rows of one
// job act alike.
kit::Chip* OverlayFrameView::chip(QWidget* parent, const std::string& id) {
    const std::string element_id = id.substr(0, id.find('\n'));
    auto* c = new kit::Chip(parent, kit::qstr(element_id));
    // The lambda holds its own copy of the id, since the key passed in need not outlive this call.
    connect(c, &QPushButton::clicked, this, [this, element_id] { context_.click(element_id); });
    return c;
}

OverlayFrameView::OverlayFrameView(QWidget* parent, PageContext& context) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("overlay-frame"));
    // A QWidget subclass paints the background from its style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* root = kit::vbox(this);

    // Header.
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("overlay-header"));
    header_->setAttribute(Qt::WA_StyledBackground);
    header_->setFixedHeight(60);
    QHBoxLayout* header = kit::hbox(header_, 10, QMargins(16, 0, 16, 0));
    brand_ = new kit::TextLabel(header_, QStringLiteral("overlay-brand"));
    workspace_ = new kit::TextLabel(header_, QStringLiteral("overlay-workspace"), true);
    home_ = chip(header_, "back-home");
    reconnect_ = chip(header_, "service");
    theme_ = new kit::ThemeToggle(header_);
    connect(theme_, &QPushButton::clicked, this, [this] { context_.click("theme-toggle"); });
    header->addWidget(brand_);
    header->addWidget(workspace_, 1);
    header->addWidget(home_);
    header->addWidget(reconnect_);
    header->addWidget(theme_);
    root->addWidget(header_);

    // Tab bar.
    tab_bar_ = new QWidget(this);
    tab_bar_->setObjectName(QStringLiteral("overlay-tabs"));
    tab_bar_->setAttribute(Qt::WA_StyledBackground);
    tab_bar_->setFixedHeight(42);
    QHBoxLayout* tabs = kit::hbox(tab_bar_, 6, QMargins(16, 0, 16, 0));
    // The tabs are stored in the order of pane_tabs with the retained diagnostic last, and apply
    // matches them to m.tabs by index. A tab added here needs an entry at the same place in the
    // model.
    for (const PaneTab& tab : pane_tabs) {
        tabs_.push_back(chip(tab_bar_, std::string(tab.id)));
        tabs->addWidget(tabs_.back());
    }
    tabs_.push_back(chip(tab_bar_, "retained-diagnostic"));
    tabs->addWidget(tabs_.back());
    tabs->addStretch(1);
    root->addWidget(tab_bar_);

    // Status block.
    auto* status = new QWidget(this);
    QVBoxLayout* status_layout = kit::vbox(status, 2, QMargins(16, 6, 16, 6));
    status_1_ = new kit::TextLabel(status, QStringLiteral("status-line-1"), true);
    status_2_ = new kit::TextLabel(status, QStringLiteral("status-line-2"), true);
    status_3_ = new ClickLine(status, QStringLiteral("status-line-3"), context);
    status_layout->addWidget(status_1_);
    status_layout->addWidget(status_2_);
    status_layout->addWidget(status_3_);
    for (int i = 0; i < 2; ++i) {
        paired_[i] = new kit::TextLabel(status, QStringLiteral("paired-summary-") + QString::number(i), true);
        status_layout->addWidget(paired_[i]);
    }
    root->addWidget(status);

    // Investigation body: history column and pane column.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("investigation-body"));
    QHBoxLayout* body_row = kit::hbox(body, 1);
    // Made without a parent because the scroll area below takes ownership of it in setWidget.
    history_ = new QWidget;
    history_->setObjectName(QStringLiteral("investigation-history"));
    history_->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* hist = kit::vbox(history_, 6, QMargins(10, 10, 10, 10));
    auto small_label = [this](QWidget* parent, const char* id) {
        auto* l = new kit::TextLabel(parent, QString::fromLatin1(id));
        l->setWordWrap(true);
        return l;
    };
    auto divider = [this](QWidget* parent) {
        auto* d = new QWidget(parent);
        d->setFixedHeight(1);
        d->setAttribute(Qt::WA_StyledBackground);
        dividers_.push_back(d);
        return d;
    };
    tools_header_ = small_label(history_, "workspace-tools-header");
    hist->addWidget(tools_header_);
    // Each pooled group has a layout of its own, so that its rows never shift another's.
    auto group = [this, hist](QWidget*& box) {
        box = new QWidget(history_);
        QVBoxLayout* layout = kit::vbox(box, 6);
        hist->addWidget(box);
        return layout;
    };
    QWidget* tools_box = nullptr;
    QVBoxLayout* tools_layout = group(tools_box);
    // The lambda copies tools_box, so group must have set that pointer before the lambda is made;
    // otherwise the chips would get a null parent.
    tools_ = std::make_unique<kit::RowPool<kit::Chip>>(
        tools_layout, [this, tools_box](const std::string& key) { return chip(tools_box, key); }, 0);
    hist->addWidget(divider(history_));
    jobs_header_ = small_label(history_, "saved-jobs-header");
    hist->addWidget(jobs_header_);
    history_status_ = small_label(history_, "history-status");
    hist->addWidget(history_status_);
    QWidget* jobs_box = nullptr;
    QVBoxLayout* jobs_layout = group(jobs_box);
    // As with the tools, jobs_box is captured by value after group has filled it in. The keys here
    // can carry a suffix, which chip removes.
    jobs_ = std::make_unique<kit::RowPool<kit::Chip>>(
        jobs_layout, [this, jobs_box](const std::string& key) { return chip(jobs_box, key); }, 0);
    more_history_ = chip(history_, "more-history");
    hist->addWidget(more_history_);
    detail_readonly_ = chip(history_, "detail-readonly");
    hist->addWidget(detail_readonly_);
    hist->addWidget(divider(history_));
    demo_view_ = chip(history_, "demo-view");
    hist->addWidget(demo_view_);
    demo_note_ = small_label(history_, "demo-note");
    hist->addWidget(demo_note_);
    // The number of run chips is fixed by the array, with ids "run-0" to "run-3". They are not
    // pooled, so the model has to supply a run for each of them.
    for (std::size_t i = 0; i < demo_runs_.size(); ++i) {
        demo_runs_[i] = chip(history_, "run-" + std::to_string(i));
        hist->addWidget(demo_runs_[i]);
    }
    demo_diff_ = chip(history_, "diff");
    hist->addWidget(demo_diff_);
    stream_ = chip(history_, "stream");
    hist->addWidget(stream_);
    hist->addStretch(1);
    auto* history_scroll = new QScrollArea(body);
    history_scroll->setObjectName(QStringLiteral("investigation-history-scroll"));
    // Comes after the column's layout is filled, as QScrollArea expects the layout to be in place
    // before setWidget.
    history_scroll->setWidget(history_);
    // Lets the column follow the width of the viewport, so its labels wrap inside the fixed 232
    // px. This matters because the horizontal scroll bar is off and wider content would be cut.
    history_scroll->setWidgetResizable(true);
    history_scroll->setFrameShape(QFrame::NoFrame);
    history_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    history_scroll->viewport()->setAutoFillBackground(false);
    history_scroll->setFixedWidth(232);
    body_row->addWidget(history_scroll);

    pane_column_ = new QWidget(body);
    pane_column_->setObjectName(QStringLiteral("pane-column"));
    pane_column_->setAttribute(Qt::WA_StyledBackground);
    QVBoxLayout* column = kit::vbox(pane_column_, 8, QMargins(14, 12, 14, 12));
    title_ = new kit::TextLabel(pane_column_, QStringLiteral("pane-title"), true);
    column->addWidget(title_);
    // Each action row has its own pool and layout. Object names count from 1 ("pane-actions-1",
    // "pane-actions-2") while the arrays count from 0.
    for (std::size_t r = 0; r < action_rows_.size(); ++r) {
        action_rows_[r] = new QWidget(pane_column_);
        action_rows_[r]->setObjectName(QStringLiteral("pane-actions-") + QString::number(r + 1));
        QHBoxLayout* row = kit::hbox(action_rows_[r], 6);
        row->addStretch(1);
        actions_[r] = std::make_unique<kit::RowPool<kit::Chip>>(
            row, [this, r](const std::string& key) { return chip(action_rows_[r], key); }, 0);
        column->addWidget(action_rows_[r]);
    }
    bodies_ = new QStackedWidget(pane_column_);
    bodies_->setObjectName(QStringLiteral("pane-body"));
    column->addWidget(bodies_, 1);
    body_row->addWidget(pane_column_, 1);
    root->addWidget(body, 1);

    // Footer.
    footer_ = new QWidget(this);
    footer_->setObjectName(QStringLiteral("overlay-footer"));
    footer_->setAttribute(Qt::WA_StyledBackground);
    footer_->setFixedHeight(28);
    QHBoxLayout* footer = kit::hbox(footer_, 12, QMargins(16, 0, 16, 0));
    connection_ = new kit::TextLabel(footer_, QStringLiteral("overlay-connection"));
    footer_mode_ = new kit::TextLabel(footer_, QStringLiteral("overlay-footer-mode"));
    footer_status_ = new kit::TextLabel(footer_, QStringLiteral("overlay-status-line"), true);
    footer->addWidget(connection_);
    footer->addWidget(footer_mode_);
    footer->addStretch(1);
    footer->addWidget(footer_status_, 1);
    root->addWidget(footer_);
}

// Returns the body for a pane and builds it on the first request. Pane 0 and numbers beyond the
// table give nullptr, so callers must check. The stacked widget is the parent of each body and so
// owns it; the table holds plain pointers.
PaneBody* OverlayFrameView::body(Pane pane) {
    const auto p = static_cast<std::size_t>(pane);
    if (p == 0 || p >= body_by_pane_.size()) return nullptr;
    if (body_by_pane_[p] == nullptr) {
        // Panes that share a body class share one instance, so their scroll and inputs do too.
        const Pane shared = pane == Pane::CandidateDiff ? Pane::Review : pane == Pane::DemoDiff ? Pane::DemoLog : pane;
        const auto s = static_cast<std::size_t>(shared);
        // The shared slot may already be filled through the other pane. If CandidateDiff is asked
        // for first, a Review body is made and stored under both panes; a later request for Review
        // finds it in its own slot.
        if (body_by_pane_[s] == nullptr) {
            body_by_pane_[s] = make_pane_body(bodies_, context_, shared);
            bodies_->addWidget(body_by_pane_[s]);
        }
        body_by_pane_[p] = body_by_pane_[s];
    }
    return body_by_pane_[p];
}

// Refreshes the frame from one model made at the start, so its parts agree with each other. Style
// sheets are given again on each call with the current slot colours. Only the body of the current
// pane is applied; the others keep their last content until they are shown again.
void OverlayFrameView::apply(const Workbench& wb, std::string_view title) {
    const OverlayFrameModel m = overlay_frame_model(wb);
    kit::set_style(this, QStringLiteral("#overlay-frame { background: %1; color: %2; }")
                             .arg(kit::css(Slot::WindowBackground), kit::css(Slot::Text)));
    kit::set_style(header_, bar_style("overlay-header", Slot::BarBackground));
    kit::set_style(tab_bar_, bar_style("overlay-tabs", Slot::BarBackground));
    kit::set_style(footer_, bar_style("overlay-footer", Slot::BarBackground));
    kit::set_style(history_, bar_style("investigation-history", Slot::PanelBackground));
    kit::set_style(pane_column_, bar_style("pane-column", Slot::PanelBackground));
    // No selector is needed here, since a divider has no children that could pick up the colour.
    for (QWidget* d : dividers_) kit::set_style(d, QStringLiteral("background: %1;").arg(kit::css(Slot::Border)));

    brand_->apply("◇  QUORVELIN", Slot::Text, kit::heading_px, 600);
    workspace_->apply(m.workspace_line, Slot::SecondaryText, kit::normal_px);
    home_->apply("Home", false, false);
    reconnect_->apply("Reconnect", false, false);
    theme_->apply();
    // Runs over the widgets, not the model, so m.tabs must have at least as many entries as tabs_.
    for (std::size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->apply(m.tabs[i].label, m.tabs[i].active, m.tabs[i].muted);

    status_1_->apply(m.status_line_1, Slot::Text, kit::normal_px);
    status_2_->apply(m.status_line_2, Slot::Text, kit::normal_px);
    status_3_->apply(m.status_line_3.text, slot_of(m.status_line_3.colour), kit::normal_px);
    // The line reacts to clicks only while the model names a run job for it; otherwise it is plain
    // text with the normal cursor.
    status_3_->set_clickable(m.status_line_3.run_job_id.has_value());
    // With one summary line the first label is shown and the second hidden; with none both are
    // hidden. A line past the second would have no label.
    for (std::size_t i = 0; i < paired_.size(); ++i) {
        const bool shown = i < m.paired_summary.size();
        kit::set_visible(paired_[i], shown);
        if (shown) paired_[i]->apply(m.paired_summary[i], Slot::Text, kit::normal_px);
    }

    tools_header_->apply("WORKSPACE TOOLS", Slot::SecondaryText, kit::normal_px);
    const auto& tools = tools_->sync(chip_keys(m.tools));
    for (std::size_t i = 0; i < tools.size(); ++i) tools[i]->apply(m.tools[i].label, m.tools[i].active, m.tools[i].muted);
    jobs_header_->apply("SAVED SERVICE JOBS", Slot::SecondaryText, kit::normal_px);
    history_status_->apply(m.history_status, Slot::Text, kit::normal_px);
    // Saved jobs may repeat an id, and the pool needs one key per row, so the keys are made
    // distinct first. The labels still come from m.saved_jobs by index, which works because
    // distinct keeps the order and the count.
    const auto& jobs = jobs_->sync(distinct(chip_keys(m.saved_jobs)));
    for (std::size_t i = 0; i < jobs.size(); ++i)
        jobs[i]->apply(m.saved_jobs[i].label, m.saved_jobs[i].active, m.saved_jobs[i].muted);
    more_history_->apply(m.more_history.label, m.more_history.active, m.more_history.muted);
    // The chip is hidden when the model has no value, and the optional is read only when it has
    // one.
    kit::set_visible(detail_readonly_, m.detail_readonly.has_value());
    if (m.detail_readonly) detail_readonly_->apply(m.detail_readonly->label, false, false);
    demo_view_->apply(m.demo_view.label, m.demo_view.active, false);
    demo_note_->apply("Cached examples · no service evidence", Slot::Text, kit::normal_px);
    for (std::size_t i = 0; i < demo_runs_.size(); ++i)
        demo_runs_[i]->apply(m.demo_runs[i].label, m.demo_runs[i].active, false);
    demo_diff_->apply(m.demo_diff.label, m.demo_diff.active, false);
    stream_->apply(m.stream.label, false, false);

    title_->apply(title, Slot::Text, kit::heading_px, 600);
    const std::vector<ActionRow> rows = pane_action_rows(wb);
    // Places at most as many rows as the frame has; a pane with fewer hides the rest.
    for (std::size_t r = 0; r < action_rows_.size(); ++r) {
        const bool shown = r < rows.size();
        kit::set_visible(action_rows_[r], shown);
        // A hidden row is synced with no keys, which empties it and avoids reading rows[r] past
        // the end of the vector.
        const auto& chips = actions_[r]->sync(shown ? chip_keys(rows[r]) : std::vector<std::string>{});
        for (std::size_t i = 0; i < chips.size(); ++i) chips[i]->apply(rows[r][i].label, false, rows[r][i].muted);
    }
    // A pane without a body gives nullptr; the stacked widget then stays on the page it last
    // showed.
    if (PaneBody* shown = body(wb.pane)) {
        if (bodies_->currentWidget() != shown) bodies_->setCurrentWidget(shown);
        shown->apply(wb);
    }

    connection_->apply(m.connection_label, Slot::Accent, kit::normal_px);
    footer_mode_->apply(m.footer_mode, Slot::Text, kit::normal_px);
    footer_status_->apply(m.status_line, Slot::Warning, kit::normal_px);
}

}  // namespace lw
