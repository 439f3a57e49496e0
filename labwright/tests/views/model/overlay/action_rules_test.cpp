// The rules of each button of an action's row, walked over the steps of a reviewed change on
// every pane with buttons and on the home screen's dock: the states in which a button looks
// enabled while its press is refused are listed, so a new disagreement between the buttons' look
// and the launchers shows here.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/core_test_util.hpp"
#include "views/model/overlay/reviewed_change.hpp"
#include "views/model/home/task_dock.hpp"
#include "views/model/overlay/pane_actions.hpp"

namespace lw::test {
namespace {

// A button of an action's row, and whether it looks muted, as the model that shows it says.
struct RowButton {
    Action action;
    bool muted;
};

// A place that shows buttons of action rows: its name, how the user comes to it, its buttons.
struct Place {
    std::string name;
    std::function<void(Workbench&)> open;
    std::function<std::vector<RowButton>(const Workbench&)> buttons;
};

std::vector<RowButton> pane_buttons(const Workbench& wb) {
    const std::vector<Action> actions = pane_button_actions(wb.connection, wb.panes);
    std::vector<RowButton> buttons;
    for (const ActionRow& row : pane_action_rows(wb.connection, wb.job, wb.workflow, wb.panes))
        for (const home::Chip& chip : row) buttons.push_back({actions.at(buttons.size()), chip.muted});
    return buttons;
}

std::vector<RowButton> dock_buttons(const Workbench& wb) {
    const home::TaskDockModel dock = home::task_dock_model(wb.connection, wb.scenes, wb.job, wb.workflow, wb.panes);
    const std::vector<std::optional<Action>> actions = home::lane_button_actions(wb.connection, wb.job.result_lane);
    EXPECT_EQ(actions.size(), dock.buttons.size());
    std::vector<RowButton> buttons;
    for (std::size_t i = 0; i < dock.buttons.size() && i < actions.size(); ++i)
        if (actions[i]) buttons.push_back({*actions[i], dock.buttons[i].muted});
    return buttons;
}

// Every pane with buttons, then the home screen's dock on each lane.
std::vector<Place> places() {
    std::vector<Place> all;
    for (const Pane pane : {Pane::Editor, Pane::CandidateDiff, Pane::Review, Pane::SimulationPlan, Pane::Recovery})
        all.push_back({std::string(pane_title(pane)), [pane](Workbench& wb) { wb.panes.pane = pane; }, pane_buttons});
    for (const DockLane lane : enum_values<DockLane>()) {
        const auto open = [lane](Workbench& wb) {
            wb.panes.pane = Pane::Home;
            show_result_lane(wb.job, lane);
        };
        Workbench wb;
        open(wb);
        all.push_back({("the dock's " + home::task_dock_model(wb.connection, wb.scenes, wb.job, wb.workflow, wb.panes).lane_title + " lane").str(),
                       open, dock_buttons});
    }
    return all;
}

// "Action on place: refusal <- states" for every button that looks enabled while its press is
// refused, the states in the order of the walk.
std::vector<std::string> enabled_but_refused() {
    std::vector<std::string> order;
    std::map<std::string, std::string> states_of;
    for (const Place& place : places()) {
        for (const WorkflowState& state : reviewed_change()) {
            Workbench wb;
            wb.connection.env = env_of({});
            state.setup(wb);
            place.open(wb);
            const RuleView view{wb.connection, wb.job, wb.workflow, wb.panes};
            for (const RowButton& button : place.buttons(wb)) {
                if (button.muted) continue;
                // With the busy claim free, as the walk has no step in flight.
                std::optional<Refusal> refused = refusal(button.action, view);
                if (!refused) refused = claimed_refusal(button.action, view);
                if (!refused) continue;
                const std::string key = std::string(action_name(button.action)) + " on " + place.name + ": " + refused->text.str();
                std::string& states = states_of[key];
                if (states.empty()) order.push_back(key);
                else states += "; ";
                states += state.name;
            }
        }
    }
    std::vector<std::string> found;
    for (const std::string& key : order) found.push_back(key + " <- " + states_of[key]);
    return found;
}

TEST(ActionRules, EnabledButRefusedStatesAreTheKnownOnes) {
    const std::vector<std::string> expected = {
        "StartCandidate on EDITOR · one existing service file: Connect and inspect workspace identity first <- not connected",
        "RetireWorkflow on EDITOR · one existing service file: Connect and review workspace identity before retiring a saved change <- not connected",
        "ProposeEdit on EDITOR · one existing service file: No edit to propose; the file still matches its base text <- candidate, file unedited",
        "RetireWorkflow on EDITOR · one existing service file: Wait for the active service job before retiring the saved change <- focused check running; focused check passed, another job running",
        "RetireWorkflow on Candidate diff · current proposal: Connect and review workspace identity before retiring a saved change <- not connected",
        "ApproveEdit on Candidate diff · current proposal: Open the Review pane and inspect the exact diff first <- proposed, no reviewer; proposed, reviewer given; approved; focused check running; focused check passed, its job not on view; focused check passed, another job running; focused check passed; committed, plan unprepared; plan frozen, no simulation reviewer; plan frozen, simulation reviewer given; canonical granted; canonical gate passed; paired granted",
        "RetireWorkflow on Candidate diff · current proposal: Wait for the active service job before retiring the saved change <- focused check running; focused check passed, another job running",
        "CommitReviewed on Candidate diff · current proposal: Candidate, proposal and focused job are required <- focused check passed, its job not on view",
        "CommitReviewed on Candidate diff · current proposal: Focused check must pass with applied mutation and verified cleanup before commit <- focused check passed, another job running",
        "RetireWorkflow on REVIEW · exact candidate proposal: Connect and review workspace identity before retiring a saved change <- not connected",
        "ApproveEdit on REVIEW · exact candidate proposal: Patch review input blocked before saving a key: reviewer and rationale are required and limited to 128/1024 UTF-8 bytes <- proposed, no reviewer",
        "RetireWorkflow on REVIEW · exact candidate proposal: Wait for the active service job before retiring the saved change <- focused check running; focused check passed, another job running",
        "CommitReviewed on REVIEW · exact candidate proposal: Candidate, proposal and focused job are required <- focused check passed, its job not on view",
        "CommitReviewed on REVIEW · exact candidate proposal: Focused check must pass with applied mutation and verified cleanup before commit <- focused check passed, another job running",
        "RetireWorkflow on SIMULATION PLAN · backend frozen bindings: Connect and review workspace identity before retiring a saved change <- not connected",
        "RetireWorkflow on SIMULATION PLAN · backend frozen bindings: Wait for the active service job before retiring the saved change <- focused check running; focused check passed, another job running",
        "ApproveCanonical on SIMULATION PLAN · backend frozen bindings: Bounded simulation reviewer and rationale are required <- plan frozen, no simulation reviewer",
        "NewReviewedAttempt on RECOVERY · durable identities: Connect to review workspace identity first <- not connected",
        "RecoverWorkflow on RECOVERY · durable identities: Connect and review workspace identity before recovery <- not connected",
        "RetireWorkflow on RECOVERY · durable identities: Connect and review workspace identity before retiring a saved change <- not connected",
        "NewReviewedAttempt on RECOVERY · durable identities: Set QUORVELIN_APPROVAL_REF for the new reviewed attempt <- connected, no approval ref",
        "RetireWorkflow on RECOVERY · durable identities: Wait for the active service job before retiring the saved change <- focused check running; focused check passed, another job running",
        "SubmitPreflight on the dock's Slice preflight lane: QUORVELIN_APPROVAL_REF is required for reviewed preflight <- connected, no approval ref",
        "SubmitPreflight on the dock's Slice preflight lane: Existing job is still active or reconnecting; use R to inspect it <- focused check running; focused check passed, another job running",
    };
    const std::vector<std::string> found = enabled_but_refused();
    std::string listed;
    for (const std::string& line : found) listed += "  " + line + "\n";
    EXPECT_EQ(found, expected) << "enabled but refused:\n" << listed;
}

// Whatever else the window holds (a connect that failed or is under way, or a read that failed,
// keeps the workspace, the records and the job on view), while it is not connected each dock
// button of an action row looks muted and that action's key is refused too.
TEST(ActionRules, NotConnectedTheDocksButtonsAreMutedAndTheirKeysRefused) {
    for (const ServiceLink link : enum_values<ServiceLink>()) {
        if (link == ServiceLink::Connected) continue;
        for (const DockLane lane : enum_values<DockLane>()) {
            for (const WorkflowState& state : reviewed_change()) {
                Workbench wb;
                wb.connection.env = env_of({});
                state.setup(wb);
                wb.panes.pane = Pane::Home;
                show_result_lane(wb.job, lane);
                wb.connection.link = link;
                const RuleView view{wb.connection, wb.job, wb.workflow, wb.panes};
                for (const RowButton& button : dock_buttons(wb)) {
                    const std::string where = std::string(action_name(button.action)) + ", link " +
                                              std::to_string(static_cast<int>(link)) + ", " + state.name;
                    EXPECT_TRUE(button.muted) << where;
                    EXPECT_TRUE(refusal(button.action, view) || claimed_refusal(button.action, view)) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace lw::test
