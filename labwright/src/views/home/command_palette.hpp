// The command palette "palette-overlay": a query line over a grouped list, with its own keys
// (Up, Down, Enter, Escape, Tab), which the window's key router reads in the query's context
// and hands over as steps (workflow/actions.hpp). It is built once
// per window, starts afresh at each opening and is refreshed from the Workbench on every
// render without losing its query or selection. A choice closes it first; the chosen
// item's action runs queued after that, so an action that opens something finds it closed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "views/model/home/palette_items.hpp"
#include "views/section.hpp"

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace lw {

class CommandPaletteSection : public PaletteSection {
    Q_OBJECT
public:
    CommandPaletteSection(QWidget* parent, PageContext& context);
    void apply(const Workbench& wb, const frame::HomeFrame& frame) override;
    void open_palette() override;
    void dismiss_palette() override;

    QWidget* panel() const override { return panel_; }
    const QWidget* query_input() const override;
    void run_step(PaletteStep step) override;
    QLineEdit* query() const { return query_; }
    QListWidget* list() const { return list_; }
    // The key of the selected item, empty when none.
    std::string selected_key() const;
    // Chooses the item with this key as Enter or a click would.
    void choose(const std::string& key);

private:
    // After a change of the query the selection starts at the first match; after rows arrive
    // it stays on the item it was on, where that item is still listed.
    enum class Selection : bool { First, Kept };
    void refilter(Selection selection);
    void select_first();
    void move_selection(int step);
    void run_choice(const home::PaletteItem& item);
    void close_overlay_from_palette();

    QWidget* panel_;
    QLineEdit* query_;
    QListWidget* list_;
    std::vector<home::PaletteGroup> groups_;
    // The groups the list shows; none before the list is built for the query.
    std::optional<std::vector<home::PaletteGroup>> shown_;
    bool focus_pending_ = false;
    bool choosing_ = false;
};

}  // namespace lw
