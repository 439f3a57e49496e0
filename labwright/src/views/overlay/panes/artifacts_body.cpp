#include "views/overlay/panes/artifacts_body.hpp"

#include <QVBoxLayout>

#include "views/model/overlay/panes/artifacts.hpp"
#include "views/kit/row_keys.hpp"
#include "workflow/element_ids.hpp"

namespace lw {

ArtifactsBody::ArtifactsBody(QWidget* parent, PageContext& context) : PaneBody(parent, context) {
    QVBoxLayout* layout = kit::vbox(this, pane::gap_05);
    heading_ = pane::label(this, "artifact-heading");
    layout->addWidget(heading_);
    buttons_ = std::make_unique<kit::RowPool<QPushButton>>(
        layout,
        [this](const std::string& key) {
            QPushButton* b = button(kit::qstr(element::artifact_prefix + id_of_key(key)));
            b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            return b;
        },
        1);
    metadata_ = pane::label(this, "artifact-metadata");
    layout->addWidget(metadata_);
    catalog_heading_ = pane::label(this, "artifact-catalog-heading");
    layout->addWidget(catalog_heading_);
    list_ = new VirtualList(this, QStringLiteral("inspection-detail"), RowKind::Inspection);
    layout->addWidget(list_, 1);
}

void ArtifactsBody::apply(const Workbench& wb) {
    const ArtifactsModel m = artifacts_model(wb.connection, wb.job, wb.panes);
    heading_->apply(m.heading, Slot::Text, kit::normal_px);
    const auto& rows = buttons_->sync(distinct_keys(m.references));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        kit::set_button_text(rows[i], m.references[i]);
        kit::set_style(rows[i], pane::button_style());
    }
    metadata_->apply(m.metadata_text, Slot::Text, kit::normal_px);
    catalog_heading_->apply(m.catalog_heading, Slot::Text, kit::normal_px);
    list_->set_lines(m.lines);
}

}  // namespace lw
