// Live mode's two stage sections: the live panel "live-panel" (what is known about the
// followed job) and the event list "live-events" (its reported events, newest first).
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "views/kit/kit.hpp"
#include "views/kit/theme_stamp.hpp"
#include "views/model/home/live_panel.hpp"
#include "views/section.hpp"

class QScrollArea;

namespace lw {

class LivePanelSection : public Section {
    Q_OBJECT
public:
    LivePanelSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    void apply_model(const home::LivePanelModel& model);

private:
    std::optional<home::LivePanelModel> last_;  // unchanged frames touch no widget
    kit::ThemeStamp theme_;
    kit::TonePill* pill_;
    kit::TextLabel* headline_;
    std::array<kit::TextLabel*, 4> fact_labels_{};
    std::array<kit::TextLabel*, 4> fact_values_{};
    QWidget* divider_;
    kit::TextLabel* samples_title_;
    kit::TextLabel* samples_note_;
    QScrollArea* scroll_;
};

class LiveEventRowWidget;

class LiveEventsSection : public Section {
    Q_OBJECT
public:
    LiveEventsSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    void apply_model(const home::LivePanelModel& model);

private:
    std::optional<home::LivePanelModel> last_;  // unchanged frames touch no widget
    kit::ThemeStamp theme_;
    QScrollArea* scroll_;
    QWidget* content_;
    kit::TextLabel* title_;
    kit::TextLabel* order_;
    kit::TextLabel* empty_;
    std::unique_ptr<kit::RowPool<LiveEventRowWidget>> rows_;
};

}  // namespace lw
