/*
 * Builds the overlay's history column once and refills it from the frame model. The constructor
 * makes the fixed widgets from top to bottom inside one scrolled panel and wires their clicks;
 * apply() later changes texts, flags, visibility and the pooled tool chips. Button chips take
 * their labels through apply_elided_chip, cut to one constant width, as the column's own width is
 * fixed. apply() and the click handler of the saved jobs share saved_job_runs_, whose entries must
 * stay in the order of the rows shown.
 */
#include "views/overlay/overlay_history.hpp"

#include <QFontMetrics>
#include <QScrollArea>
#include <QVBoxLayout>

#include "views/kit/text_bounds.hpp"
#include "views/overlay/overlay_bars.hpp"
#include "views/kit/scroll_area.hpp"
#include "views/kit/text_width.hpp"
#include "views/model/fixed_controls.hpp"
#include "workflow/element_ids.hpp"

namespace lw {
namespace {

constexpr int margin_px = 10;
// With both margins this leaves 232 - 20 - 16 = 196 pixels for a label, less scroll_bar_px. The
// layout below takes margin_px too, so the two stay in step.
constexpr int chip_padding_px = 16;
// What a chip's label may take: the column less its margins, the scroll bar and the padding.
constexpr int chip_text_px = OverlayHistoryColumn::width_px - 2 * margin_px - scroll_bar_px - chip_padding_px;

}  // namespace

Shown cut_to_width(const Shown& text, const QFont& font, int width) {
    const QString full = kit::qstr(text);
    const QString cut = kit::cut_right(QFontMetrics(font), full, width);
    // Handing back the same text lets the caller tell by comparison that nothing was cut.
    if (cut == full) return text;
    // The characters the font's cut keeps, less its "…" and the isolate marks: the shown text
    // is cut there between whole markers, its isolates closed.
    std::size_t kept = 0;
    // Counted in UCS-4, so that a character stored as a surrogate pair counts once: "abcd…" gives
    // 4.
    for (const char32_t c : QStringView(cut).chopped(cut.endsWith(QStringLiteral("…")) ? 1 : 0).toUcs4())
        kept += is_isolate_mark(c) ? 0 : 1;
    return cut_shown(text, kept);
}

void apply_elided_chip(kit::Chip* widget, const home::Chip& chip, int text_width) {
    const Shown& full = chip.label;
    const Shown label = cut_to_width(full, ChipList::chip_font(), text_width);
    widget->apply(label, chip.active, chip.muted);
    // Set even when the label fits, so that a chip used again does not keep the tooltip of an
    // earlier, longer label.
    const QString tip = label == full ? QString() : kit::qstr(full);
    kit::set_plain_tip(widget, tip);
}

OverlayHistoryColumn::OverlayHistoryColumn(QWidget* parent, PageContext& context) : QWidget(parent) {
    setObjectName(QStringLiteral("investigation-history-column"));
    setFixedWidth(width_px);
    // Has no parent yet: it is handed to the scroll area at the end of the constructor, once it is
    // filled.
    content_ = new SlotFill(nullptr, QStringLiteral("investigation-history"), Slot::PanelBackground);
    QVBoxLayout* column = kit::vbox(content_, 6, QMargins(margin_px, margin_px, margin_px, margin_px));
    auto label = [this](const char* id) {
        auto* l = new kit::TextLabel(content_, QString::fromLatin1(id));
        l->setWordWrap(true);
        return l;
    };
    auto divider = [this] {
        auto* d = new SlotFill(content_, QString(), Slot::Border);
        d->setFixedHeight(1);
        return d;
    };
    auto chip = [this, &context](const std::string& id) { return click_chip(content_, id, context); };
    // Each pooled group has a layout of its own, so that its rows never shift another's.
    auto pool = [&](QVBoxLayout* into) {
        auto* box = new QWidget(content_);
        QVBoxLayout* layout = kit::vbox(box, 6);
        into->addWidget(box);
        // The pool keeps this maker and runs it after the constructor has returned, so it holds
        // box by value; context refers to the caller's object, which must outlive the column.
        return std::make_unique<kit::RowPool<kit::Chip>>(
            layout, [box, &context](const std::string& key) { return click_chip(box, key, context); }, 0);
    };
    tools_header_ = label("workspace-tools-header");
    column->addWidget(tools_header_);
    tools_ = pool(column);
    column->addWidget(divider());
    jobs_header_ = label("saved-jobs-header");
    column->addWidget(jobs_header_);
    // One row, cut with "…" (its tooltip holds the whole text), as high empty as full: a failed
    // refresh moves none of the rows and chips below it.
    history_status_ = new kit::TextLabel(content_, QStringLiteral("history-status"), true);
    column->addWidget(history_status_);
    // The run is looked up at the click, not when the row is made, so it comes from the latest
    // apply(); a row past the end of the list picks nothing.
    jobs_ = new ChipList(content_, QStringLiteral("saved-jobs"), [this, &context](std::size_t row) {
        if (row < saved_job_runs_.size()) context.choose_run(saved_job_runs_[row]);
    });
    column->addWidget(jobs_);
    more_history_ = chip(control_id(FixedControl::MoreJobs));
    column->addWidget(more_history_);
    detail_readonly_ = chip(control_id(FixedControl::DetailReadonly));
    column->addWidget(detail_readonly_);
    column->addWidget(divider());
    demo_view_ = chip(control_id(FixedControl::DemoView));
    column->addWidget(demo_view_);
    demo_note_ = label("demo-note");
    column->addWidget(demo_note_);
    for (std::size_t i = 0; i < demo_runs_.size(); ++i) {
        // Named "run-" and the row's place; a click chooses that row.
        demo_runs_[i] = new kit::Chip(content_, QString::fromStdString("run-" + std::to_string(i)));
        // i is copied, since the loop is over when a click comes.
        QObject::connect(demo_runs_[i], &QPushButton::clicked, demo_runs_[i], [&context, i] { context.choose_demo_row(i); });
        column->addWidget(demo_runs_[i]);
    }
    demo_diff_ = chip(control_id(FixedControl::DemoDiff));
    column->addWidget(demo_diff_);
    stream_ = chip(control_id(FixedControl::StreamDemo));
    column->addWidget(stream_);
    column->addStretch(1);
    QVBoxLayout* outer = kit::vbox(this);
    scroll_ = vertical_scroll_area(this, content_, QStringLiteral("investigation-history-scroll"));
    outer->addWidget(scroll_);
}

void OverlayHistoryColumn::apply(const OverlayFrameModel& m) {
    tools_header_->apply("WORKSPACE TOOLS", Slot::SecondaryText, kit::normal_px);
    // Relies on getting one chip per key in the order of m.tools, as the two are matched by place.
    const auto& tools = tools_->sync(chip_keys(m.tools));
    for (std::size_t i = 0; i < tools.size(); ++i) apply_elided_chip(tools[i], m.tools[i], chip_text_px);
    jobs_header_->apply("SAVED SERVICE JOBS", Slot::SecondaryText, kit::normal_px);
    history_status_->apply(m.history_status, Slot::Text, kit::normal_px);
    jobs_->apply(m.saved_jobs);
    if (saved_job_runs_ != m.saved_job_runs) saved_job_runs_ = m.saved_job_runs;
    apply_elided_chip(more_history_, m.more_history, chip_text_px);
    // Without a read-only detail the chip is only hidden: it keeps its place in the layout and its
    // last label.
    kit::set_visible(detail_readonly_, m.detail_readonly.has_value());
    if (m.detail_readonly) apply_elided_chip(detail_readonly_, {m.detail_readonly->id, m.detail_readonly->label}, chip_text_px);
    apply_elided_chip(demo_view_, {m.demo_view.id, m.demo_view.label, m.demo_view.active}, chip_text_px);
    demo_note_->apply("Cached examples · no service evidence", Slot::Text, kit::normal_px);
    // Walks the fixed array of widgets, so m.demo_runs must hold at least demo_fixtures.size()
    // entries.
    for (std::size_t i = 0; i < demo_runs_.size(); ++i)
        apply_elided_chip(demo_runs_[i], {m.demo_runs[i].id, m.demo_runs[i].label, m.demo_runs[i].active}, chip_text_px);
    apply_elided_chip(demo_diff_, {m.demo_diff.id, m.demo_diff.label, m.demo_diff.active}, chip_text_px);
    apply_elided_chip(stream_, {m.stream.id, m.stream.label}, chip_text_px);
}

}  // namespace lw
