// A scene panel (side A "scene-panel", side B "scene-panel-b"): the 36 px header bar with the
// view pills, the title and the playback and pose badges, over either the scene view or the
// centred state card "scene-state" that says why no scene is drawn.
#pragma once

#include <QFrame>
#include <QStackedLayout>

#include <functional>

#include "views/kit/kit.hpp"
#include "views/model/home/scene_panels.hpp"
#include "views/home/scene_canvas.hpp"
#include "views/section.hpp"

class QScrollArea;
class QHBoxLayout;

namespace lw::views {

// The centred card: badge pill, title (1.25 rem, 600), body (0.875 rem, DescriptionText, ≤ 420 px).
// In a panel too low for it (a small window) it closes up: smaller margins and gaps, the title
// at 0.875 rem and the body at 0.75 rem, so that the whole message still reads.
class SceneStateCard : public QWidget {
    Q_OBJECT
public:
    explicit SceneStateCard(QWidget* parent);
    void apply(const home::SceneCard& card);
    // The height the card is shown in (its scroll area's view).
    void fit_height(int room);
    bool compact() const { return compact_; }
    kit::TonePill* badge() const { return badge_; }
    kit::TextLabel* title() const { return title_; }
    kit::TextLabel* body() const { return body_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply_look();
    void set_margins(int width);
    // The card's height in its full look at `width`.
    int full_height(int width) const;
    kit::TonePill* badge_;
    kit::TextLabel* title_;
    kit::TextLabel* body_;
    home::SceneCard card_;
    int room_ = 0;
    bool compact_ = false;
};

class ScenePanel : public QFrame {
    Q_OBJECT
public:
    ScenePanel(QWidget* parent, ArmSide side);
    void apply(const home::ScenePanelModel& model);

    SceneCanvas* view() const { return view_; }
    SceneStateCard* card() const { return card_; }
    kit::TextLabel* title() const { return title_; }

    // The wheel over this panel's scene view (its vertical delta in pixels).
    std::function<void(float delta_pixels)> on_wheel;
    // The width at which its header holds its view badges whole beside a readable title, and
    // its whole title on its line (the badges dropped or below it).
    int usable_width() const;
    // The width its widest title takes on its line, padding included.
    int title_need() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the header cannot hold its badges whole beside the title, the two view badges
    // (fixed texts) leave it, "3D · later" first; where the title still cannot read whole
    // beside the playback and pose badges, those go to a second line below it.
    void fit_header();
    bool view_pills_ = false;
    kit::PanelLook look_{Slot::PanelBackground, Slot::Border, 8};
    ArmSide side_;
    QWidget* header_;
    QHBoxLayout* title_row_;
    QHBoxLayout* badge_row_;
    bool badges_below_ = false;
    kit::TonePill* view_pill_;
    kit::TonePill* later_pill_;
    kit::TextLabel* title_;
    // The widest of the titles its run's arms give, in the title's font.
    std::vector<QString> title_variants_;
    mutable int title_variants_width_ = -1;
    kit::TonePill* playback_pill_;
    kit::TonePill* pose_pill_;
    QStackedLayout* body_;
    SceneStateCard* card_;
    QScrollArea* card_scroll_;
    SceneCanvas* view_;
};

}  // namespace lw::views

namespace lw {

// The home screen's section around one scene panel: builds its model from the Workbench on
// every render and turns a wheel step over the view into the zoom rule and a render.
class ScenePanelSection : public Section {
    Q_OBJECT
public:
    ScenePanelSection(QWidget* parent, PageContext& context, ArmSide side);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    views::ScenePanel* panel() const { return panel_; }
    int usable_width() const { return panel_->usable_width(); }

private:
    ArmSide side_;
    views::ScenePanel* panel_;
};

}  // namespace lw
