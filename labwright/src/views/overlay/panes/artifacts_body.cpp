// The Service artifacts pane: one button per declared artifact reference, the metadata
// text of the last one asked for, and the evidence catalogue list. The buttons keep their
// height however many there are: a pane too low for them and a few catalogue rows scrolls.

#include <QVBoxLayout>
#include <memory>

#include "views/kit/row_keys.hpp"
#include "views/kit/scroll_area.hpp"
#include "views/kit/virtual_list.hpp"
#include "views/model/overlay/panes/artifacts.hpp"
#include "views/overlay/pane_body.hpp"
#include "workflow/element_ids.hpp"

namespace lw {

namespace {
constexpr int catalog_least_rows = 5;  // the catalogue list is at least this high in a pane that scrolls
}  // namespace

class ArtifactsBody : public PaneBody {
    Q_OBJECT
public:
    ArtifactsBody(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb) override;

private:
    kit::TextLabel* heading_;
    std::unique_ptr<kit::RowPool<QPushButton>> buttons_;
    std::vector<std::string> references_;  // what each of buttons_ reads
    kit::TextLabel* metadata_;
    kit::TextLabel* catalog_heading_;
    VirtualList* list_;
};

ArtifactsBody::ArtifactsBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("artifact-column"));
    kit::vbox(this)->addWidget(vertical_scroll_area(this, column, QStringLiteral("artifact-scroll")));
    QVBoxLayout* layout = kit::vbox(column, pane::gap_05);
    heading_ = pane::label(column, "artifact-heading");
    layout->addWidget(heading_);
    buttons_ = std::make_unique<kit::RowPool<QPushButton>>(
        layout,
        [this](const std::string& key) {
            // Named "artifact-" and the reference; a click reads the reference at its place.
            QPushButton* b = button(kit::qid("artifact-" + id_of_key(key)), [this, key] {
                const std::optional<std::size_t> i = buttons_->place_of(buttons_->find(key));
                if (i && *i < references_.size()) context_.choose_artifact(references_[*i]);
            });
            b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            return b;
        },
        1);
    metadata_ = pane::label(column, "artifact-metadata");
    layout->addWidget(metadata_);
    catalog_heading_ = pane::label(column, "artifact-catalog-heading");
    layout->addWidget(catalog_heading_);
    list_ = new VirtualList(column, QStringLiteral("inspection-detail"), RowKind::Inspection);
    list_->setMinimumHeight(catalog_least_rows * row_height(RowKind::Inspection) + 2);
    layout->addWidget(list_, 1);
}

void ArtifactsBody::apply(const Workbench& wb) {
    const ArtifactsModel m = artifacts_model(wb.connection, wb.job, wb.panes);
    heading_->apply(m.heading, Slot::Text, kit::normal_px);
    const auto& rows = buttons_->sync(distinct_keys(m.references));
    references_ = m.references;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        kit::set_button_text(rows[i], m.reference_labels[i]);
        kit::set_style(rows[i], pane::button_style());
    }
    metadata_->apply(m.metadata_text, Slot::Text, kit::normal_px);
    catalog_heading_->apply(m.catalog_heading, Slot::Text, kit::normal_px);
    list_->set_lines(m.lines);
}

PaneBody* make_artifacts_body(QWidget* parent, PageContext& context, Pane) {
    return new ArtifactsBody(parent, context);
}

}  // namespace lw

#include "artifacts_body.moc"
