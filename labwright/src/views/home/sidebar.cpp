/*
 * Builds the home sidebar once and from then on pushes models into the same widgets. The
 * constructor lays out the sections from top to bottom, apply() derives a model from the
 * workbench, and apply_model() writes it out unless model and theme are unchanged. Layer, arm and
 * run lists are filled through row pools, where the row at place i shows the model's item at place
 * i. Clicks leave through context_: the fixed chips send their id, while arm and run chips find
 * their place in the pool and read the item from last_. The pools and last_ therefore have to be
 * updated together, as apply_model() does.
 */
#include "views/home/sidebar.hpp"

#include <QPushButton>

#include "protocol/number_text.hpp"
#include "views/model/fixed_controls.hpp"

namespace lw {

// One scene layer: a round dot and the label.
class LayerRowWidget : public QWidget {
public:
    // The key becomes the object name and the prefix of the child names: "scene-layer-0" gives
    // "scene-layer-0-dot" and "scene-layer-0-label".
    LayerRowWidget(QWidget* parent, const std::string& key) : QWidget(parent) {
        setObjectName(QString::fromStdString(key));
        QHBoxLayout* row = kit::hbox(this, 8, QMargins(8, 4, 8, 4));
        dot_ = new QWidget(this);
        dot_->setObjectName(objectName() + QStringLiteral("-dot"));
        dot_->setAttribute(Qt::WA_StyledBackground);
        dot_->setFixedSize(8, 8);
        label_ = new kit::TextLabel(this, objectName() + QStringLiteral("-label"), true);
        row->addWidget(dot_);
        // Stretch 1 hands the label the width that is left beside the fixed 8 px dot.
        row->addWidget(label_, 1);
    }
    void apply(const home::LayerRow& r) {
        // The 4 is half of the dot's fixed 8 px side, which makes the square round; change the two
        // together.
        kit::set_line(dot_, r.dot, kit::Line::Fill, 4);
        label_->apply(r.label, r.text);
    }

private:
    QWidget* dot_;
    kit::TextLabel* label_;
};

namespace {

// The layout is installed here, empty, because a row pool fills it later and box_layout() expects
// to find it. Top-left alignment keeps the rows together at the top instead of spreading them over
// the box. The id is read as Latin-1.
QWidget* list_box(QWidget* parent, const char* id) {
    auto* box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(id));
    QVBoxLayout* column = kit::vbox(box, 4);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return box;
}

// The cast is unchecked, so pass a box made by list_box(), whose QVBoxLayout is a QBoxLayout.
QBoxLayout* box_layout(QWidget* box) { return static_cast<QBoxLayout*>(box->layout()); }

// Shared base of the three chip makers below. It connects no click; each maker adds its own.
kit::Chip* cut_chip(QWidget* parent, const std::string& name) {
    auto* chip = new kit::Chip(parent, QString::fromStdString(name));
    // A long run or arm label is cut with "…" inside the 232 px column.
    chip->set_elide(true);
    return chip;
}

}  // namespace

// The lambda copies the id, since the reference may be gone by the time of a click. Passing the
// chip as context object ends the connection when the chip is destroyed.
kit::Chip* SidebarSection::make_chip(QWidget* parent, const std::string& id) {
    kit::Chip* chip = cut_chip(parent, id);
    QObject::connect(chip, &QPushButton::clicked, chip, [this, id] { context_.click(id); });
    return chip;
}

// The click looks up the chip's place when it happens instead of remembering an index, because a
// reused chip can move. If a new run is listed first, the chip that stood at place 0 now stands at
// 1, and the click reads history[1].run. A chip without a place, a missing model or a place past
// the end makes the click do nothing.
kit::Chip* SidebarSection::make_run_chip(const std::string& name) {
    kit::Chip* chip = cut_chip(history_box_, name);
    QObject::connect(chip, &QPushButton::clicked, chip, [this, chip] {
        if (const auto i = history_->place_of(chip); i && last_ && *i < last_->history.size()) context_.choose_run(last_->history[*i].run);
    });
    return chip;
}

// Works like make_run_chip(), but reads arm_choices while the chips are keyed from arms. The two
// lists must therefore keep the same order, or a click would choose another arm than the one on
// its label.
kit::Chip* SidebarSection::make_arm_chip(const std::string& name) {
    kit::Chip* chip = cut_chip(arms_box_, name);
    QObject::connect(chip, &QPushButton::clicked, chip, [this, chip] {
        if (const auto i = arms_->place_of(chip); i && last_ && *i < last_->arm_choices.size()) context_.choose_arm(last_->arm_choices[*i]);
    });
    return chip;
}

SidebarSection::SidebarSection(QWidget* parent, PageContext& context) : Section(parent, context) {
    setObjectName(QStringLiteral("home-sidebar"));
    set_panel(Slot::PanelBackground, Slot::Border, 8);
    setMinimumHeight(0);
    QVBoxLayout* column = kit::vbox(this, 4, QMargins(8, 8, 8, 8));
    // add() leaves a widget at its own width on the left, while add_wide() lets it fill the
    // column, which headers, lists and wrapped text need.
    auto add = [column](QWidget* w) { column->addWidget(w, 0, Qt::AlignLeft); };
    auto add_wide = [column](QWidget* w) { column->addWidget(w); };

    layers_header_ = new kit::SectionHeader(this, QStringLiteral("sidebar-layers-header"));
    add_wide(layers_header_);
    layers_box_ = list_box(this, "sidebar-layers");
    // The box has to exist before its pool: the pool takes the box's layout, and new rows get the
    // box as their Qt parent.
    layers_ = std::make_unique<kit::RowPool<LayerRowWidget>>(
        box_layout(layers_box_), [this](const std::string& key) { return new LayerRowWidget(layers_box_, key); });
    add_wide(layers_box_);
    no_scene_ = new kit::TextLabel(this, QStringLiteral("sidebar-no-scene"));
    no_scene_->setContentsMargins(8, 0, 8, 0);
    add_wide(no_scene_);
    rays_ = make_chip(this, control_id(FixedControl::RaysToggle));
    add(rays_);

    arms_header_ = new kit::SectionHeader(this, QStringLiteral("sidebar-arms-header"));
    add_wide(arms_header_);
    arms_box_ = list_box(this, "sidebar-arms");
    arms_ = std::make_unique<kit::RowPool<kit::Chip>>(box_layout(arms_box_),
                                                      [this](const std::string& key) { return make_arm_chip(key); });
    add_wide(arms_box_);
    no_arms_ = new kit::TextLabel(this, QStringLiteral("sidebar-no-arms"));
    no_arms_->setContentsMargins(8, 0, 8, 0);
    add_wide(no_arms_);

    runs_header_ = new kit::SectionHeader(this, QStringLiteral("sidebar-runs-header"));
    add_wide(runs_header_);
    readonly_ = make_chip(this, control_id(FixedControl::HomeReadonly));
    add(readonly_);
    history_box_ = list_box(this, "sidebar-runs");
    history_ = std::make_unique<kit::RowPool<kit::Chip>>(
        box_layout(history_box_), [this](const std::string& key) { return make_run_chip(key); });
    add_wide(history_box_);
    more_ = make_chip(this, control_id(FixedControl::MoreRuns));
    add(more_);

    not_recorded_header_ = new kit::SectionHeader(this, QStringLiteral("sidebar-not-recorded-header"));
    add_wide(not_recorded_header_);
    not_recorded_ = new kit::TextLabel(this, QStringLiteral("sidebar-not-recorded"));
    not_recorded_->setWordWrap(true);
    not_recorded_->setContentsMargins(8, 0, 8, 0);
    add_wide(not_recorded_);

    workspace_header_ = new kit::SectionHeader(this, QStringLiteral("sidebar-workspace-header"));
    add_wide(workspace_header_);
    workspace_context_ = new kit::TextLabel(this, QStringLiteral("sidebar-workspace-context"), true);
    workspace_context_->setContentsMargins(8, 0, 8, 0);
    add_wide(workspace_context_);
    workspace_scope_ = new kit::TextLabel(this, QStringLiteral("sidebar-workspace-scope"), true);
    workspace_scope_->setContentsMargins(8, 0, 8, 0);
    add_wide(workspace_scope_);
    // Takes the spare height, so the sections stay packed at the top.
    column->addStretch(1);
}

// The model depends on the connection, scenes and runs alone; the frame is not used.
void SidebarSection::apply(const Workbench& wb, const frame::HomeFrame&) { apply_model(home::sidebar_model(wb.connection, wb.scenes, wb.runs)); }

void SidebarSection::apply_model(const home::SidebarModel& m) {
    // renew() stands first so that it runs on each call; behind the comparison it would be skipped
    // whenever the model differs. A renewed theme forces a full pass even when the model is equal.
    if (!theme_.renew() && last_ && *last_ == m) return;
    last_ = m;
    layers_header_->apply("SCENE LAYERS", Slot::SecondaryText);
    std::vector<std::string> keys;
    keys.reserve(m.layers.size());
    // Layers are keyed by place, not by identity: three layers give scene-layer-0 to
    // scene-layer-2. A row may thus show another layer after a change, which is harmless because
    // every row is rewritten below and has no click.
    for (std::size_t i = 0; i < m.layers.size(); ++i) keys.push_back("scene-layer-" + num::uint_text(i));
    const auto& layer_rows = layers_->sync(keys);
    for (std::size_t i = 0; i < layer_rows.size(); ++i) layer_rows[i]->apply(m.layers[i]);
    // The box and the "no scene" text exclude each other, so exactly one of them is set visible.
    kit::set_visible(layers_box_, !m.layers.empty());
    kit::set_visible(no_scene_, m.layers.empty());
    no_scene_->apply(home::sidebar_no_scene, Slot::SecondaryText);
    rays_->apply(m.rays.label, m.rays.active, m.rays.muted);

    arms_header_->apply("ARMS", Slot::SecondaryText);
    keys.clear();
    for (const auto& a : m.arms) keys.push_back(a.id);
    const auto& arm_chips = arms_->sync(keys);
    for (std::size_t i = 0; i < arm_chips.size(); ++i) {
        // Cut in a narrow sidebar, a chip keeps the seed that tells two arms of one role apart.
        arm_chips[i]->keep_end(m.arm_seeds[i]);
        arm_chips[i]->apply(m.arms[i].label, m.arms[i].active, m.arms[i].muted);
    }
    kit::set_visible(arms_box_, !m.arms.empty());
    kit::set_visible(no_arms_, m.arms.empty());
    no_arms_->apply(home::sidebar_no_arms, Slot::SecondaryText);

    runs_header_->apply(m.runs_header, Slot::SecondaryText);
    kit::set_visible(readonly_, m.readonly_chip);
    // The label is written just when the chip shows; a hidden chip keeps its former text.
    if (m.readonly_chip) readonly_->apply("Open read-only inspector", false, false);
    keys.clear();
    // Runs are keyed by chip id, so a run's chip survives when the list is reordered. Ids should
    // be distinct within one model.
    for (const auto& h : m.history) keys.push_back(h.chip.id);
    const auto& run_chips = history_->sync(keys);
    for (std::size_t i = 0; i < run_chips.size(); ++i)
        run_chips[i]->apply(m.history[i].chip.label, m.history[i].chip.active, m.history[i].chip.muted);
    kit::set_visible(history_box_, !m.history.empty());
    kit::set_visible(more_, m.more.has_value());
    if (m.more) more_->apply(m.more->label, m.more->active, m.more->muted);

    kit::set_visible(not_recorded_header_, m.not_recorded.has_value());
    kit::set_visible(not_recorded_, m.not_recorded.has_value());
    // Header and text appear or disappear as a pair, and the optional is read just when it holds a
    // value.
    if (m.not_recorded) {
        not_recorded_header_->apply("NOT RECORDED", Slot::SecondaryText);
        not_recorded_->apply(*m.not_recorded, Slot::SecondaryText, kit::small_px);
    }
    workspace_header_->apply("WORKSPACE", Slot::SecondaryText);
    workspace_context_->apply(m.workspace_context, Slot::Text);
    workspace_scope_->apply(m.workspace_scope, Slot::SecondaryText, kit::small_px);
}

}  // namespace lw
