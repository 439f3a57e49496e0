#pragma once
// The inspector's whole state, one record on the program's one thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/json_util.hpp"
#include "model/log_severity.hpp"
#include "model/nav_row.hpp"
#include "model/request_kind.hpp"
#include "model/session_model.hpp"
#include "term/enum_rows.hpp"

namespace qv {

enum class ViewId : std::uint8_t {
    Health = 0,
    Graph,
    Topics,
    Nodes,
    TF,
    Changes,
    Results,
    Playback,
    Capture,
    Project,
};
struct ViewRow {
    ViewId value;
    std::string_view name;
    char digit;  // the key that switches to the view, which the rail, tabs and palette show
};
inline constexpr std::array view_rows{
    ViewRow{ViewId::Health, "Health", '1'},     ViewRow{ViewId::Graph, "Graph", '2'},
    ViewRow{ViewId::Topics, "Topics", '3'},     ViewRow{ViewId::Nodes, "Nodes", '4'},
    ViewRow{ViewId::TF, "TF", '5'},             ViewRow{ViewId::Changes, "Changes", '6'},
    ViewRow{ViewId::Results, "Results", '7'},   ViewRow{ViewId::Playback, "Playback", '8'},
    ViewRow{ViewId::Capture, "Capture", '9'},   ViewRow{ViewId::Project, "Project", '0'},
};
static_assert(term::rows_in_enum_order<ViewId>(view_rows), "view_rows holds one row per view, in view order");
static_assert(term::each_row_has_its_own_digit(view_rows), "each view has a digit key of its own");
inline constexpr std::size_t kViewCount = view_rows.size();
inline constexpr std::array<ViewId, kViewCount> kViewIds = term::enum_values<ViewId>();
inline constexpr std::array<std::string_view, kViewCount> kViewNames = [] {
    std::array<std::string_view, kViewCount> names{};
    for (std::size_t i = 0; i < kViewCount; ++i) names[i] = view_rows[i].name;
    return names;
}();

constexpr std::size_t view_index(ViewId v) { return static_cast<std::size_t>(v); }
// The view of an index; nullopt past the last view.
constexpr std::optional<ViewId> view_from_index(std::uint64_t i) {
    if (i >= kViewCount) return std::nullopt;
    return static_cast<ViewId>(i);
}
constexpr std::string_view view_name(ViewId v) { return kViewNames[view_index(v)]; }
// The key digit of a view, from its row.
constexpr char view_key_digit(ViewId v) { return term::row_of(view_rows, v).digit; }

// The views a rule holds in, by name rather than by their order.
class ViewSet {
public:
    constexpr ViewSet(std::initializer_list<ViewId> views) {
        for (const ViewId v : views) bits_ |= bit(v);
    }
    constexpr bool contains(ViewId v) const { return (bits_ & bit(v)) != 0; }
    constexpr ViewSet operator|(ViewSet o) const { return ViewSet(static_cast<std::uint16_t>(bits_ | o.bits_)); }
    // Every view not in this set.
    constexpr ViewSet others() const { return ViewSet(static_cast<std::uint16_t>(~bits_ & ((1u << kViewCount) - 1))); }
    friend constexpr bool operator==(ViewSet, ViewSet) = default;

private:
    constexpr explicit ViewSet(std::uint16_t bits) : bits_(bits) {}
    static constexpr std::uint16_t bit(ViewId v) { return static_cast<std::uint16_t>(1u << view_index(v)); }
    std::uint16_t bits_ = 0;
};
static_assert(kViewCount <= 16, "a ViewSet holds up to 16 views");

inline constexpr ViewSet kAllViews = ViewSet{}.others();
// The views of the captured graph's entities; a reload keeps their vanished selection.
inline constexpr ViewSet kEntityViews = {ViewId::Graph, ViewId::Topics, ViewId::Nodes, ViewId::TF};
// The entity views whose inspector lists the selected entity's connections.
inline constexpr ViewSet kConnectionViews = {ViewId::Graph, ViewId::Topics, ViewId::Nodes};
// Entities and structural changes: export works from them, and their `selected_id` follows
// the selected row (emptied with no row).
inline constexpr ViewSet kEntityOrChangeViews = kEntityViews | ViewSet{ViewId::Changes};
// The views whose rows come with a capture: a saved selection not among their rows yet
// waits for a reload.
inline constexpr ViewSet kCaptureRowViews = kEntityOrChangeViews | ViewSet{ViewId::Results};

// The Results view's status filter, which the key s steps through in this order.
enum class ResultStatusFilter : std::uint8_t { All = 0, Pass, Fail, Blocked, Unavailable, Error };
struct ResultStatusFilterRow {
    ResultStatusFilter value;
    std::string_view status;  // the status text a row must have ("" for All: any)
    std::string_view title;   // the word the navigator's title shows
};
inline constexpr std::array result_status_filter_rows{
    ResultStatusFilterRow{ResultStatusFilter::All, "", "all"},
    ResultStatusFilterRow{ResultStatusFilter::Pass, "pass", "pass"},
    ResultStatusFilterRow{ResultStatusFilter::Fail, "fail", "fail"},
    ResultStatusFilterRow{ResultStatusFilter::Blocked, "blocked", "blocked"},
    ResultStatusFilterRow{ResultStatusFilter::Unavailable, "unavailable", "unavailable"},
    ResultStatusFilterRow{ResultStatusFilter::Error, "error", "error"},
};
static_assert(term::rows_in_enum_order<ResultStatusFilter>(result_status_filter_rows),
              "one row per status filter, in the order s steps through them");
// The status text a filter matches ("" for All).
constexpr std::string_view result_filter_text(ResultStatusFilter f) {
    return term::row_of(result_status_filter_rows, f).status;
}
constexpr std::string_view result_filter_title(ResultStatusFilter f) {
    return term::row_of(result_status_filter_rows, f).title;
}
constexpr ResultStatusFilter next_result_filter(ResultStatusFilter f) {
    return static_cast<ResultStatusFilter>((static_cast<std::size_t>(f) + 1) % result_status_filter_rows.size());
}

// The experiment form's kinds, each sending its request.
enum class FormKind : std::uint8_t { PlanExperiment, FinishExperiment };
constexpr RequestKind form_request(FormKind kind) {
    return kind == FormKind::PlanExperiment ? RequestKind::PlanExperiment : RequestKind::FinishExperiment;
}

// The view the backend restores in the next session, as save_view sends it.
struct ViewState {
    std::string filter;
    std::string selected_id;
    ViewId view = ViewId::Health;
    friend bool operator==(const ViewState&, const ViewState&) = default;
};

struct HistoryEntry {
    std::string selected_id;
    std::string filter;
    ViewId view = ViewId::Health;
    bool inspector_focus = false;
};
inline constexpr std::size_t kHistoryLimit = 64;

struct CommandPalette {
    std::string query;
    std::size_t selected = 0;
};

// The overlays drawn over the screen, each taking the keys while it is open and holding the
// state that lives only as long as it does: opening one makes its state afresh, closing it
// drops it. At most one is open: opening one replaces any other. Listed in the order they are
// layered, the palette on top.
struct HelpOverlay {};
struct LaunchLogOverlay {
    std::string log_search_input = {};
    std::uint16_t log_scroll = 0;
    std::uint16_t log_offset = 0;
    bool log_search_editing = false;
};
struct ExperimentFormOverlay {
    FormKind kind;
    std::string form_experiment_id = {};  // the experiment a conclusion is recorded for
    std::vector<std::string> form_answers = {};
    std::string form_input = {};
};
struct AssistantOverlay {
    // Position in "assistant"."connections" of the connection chosen with p, or found on opening.
    std::optional<std::size_t> assistant_connection = std::nullopt;
    std::uint16_t assistant_scroll = 0;
    bool prompt_editing = false;
};
using Overlay =
    std::variant<std::monostate, HelpOverlay, LaunchLogOverlay, ExperimentFormOverlay, AssistantOverlay, CommandPalette>;

// What the screen shows beside the session: the size of the last frame drawn (for mouse hits
// and the narrow-screen rule of Esc) and the open overlay.
struct ScreenState {
    std::uint16_t frame_width = 120;
    std::uint16_t frame_height = 36;
    Overlay overlay;

    bool any_overlay_open() const { return !std::holds_alternative<std::monostate>(overlay); }
    void close_overlay() { overlay = std::monostate{}; }

    bool help_open() const { return std::holds_alternative<HelpOverlay>(overlay); }
    bool log_open() const { return std::holds_alternative<LaunchLogOverlay>(overlay); }
    bool assistant_open() const { return std::holds_alternative<AssistantOverlay>(overlay); }
    std::optional<FormKind> form_kind() const {
        const auto* form = std::get_if<ExperimentFormOverlay>(&overlay);
        return form ? std::optional<FormKind>(form->kind) : std::nullopt;
    }
    // The open overlay's state, or nullptr when another one (or none) is open.
    LaunchLogOverlay* log() { return std::get_if<LaunchLogOverlay>(&overlay); }
    const LaunchLogOverlay* log() const { return std::get_if<LaunchLogOverlay>(&overlay); }
    ExperimentFormOverlay* form() { return std::get_if<ExperimentFormOverlay>(&overlay); }
    const ExperimentFormOverlay* form() const { return std::get_if<ExperimentFormOverlay>(&overlay); }
    AssistantOverlay* assistant() { return std::get_if<AssistantOverlay>(&overlay); }
    const AssistantOverlay* assistant() const { return std::get_if<AssistantOverlay>(&overlay); }
    CommandPalette* palette() { return std::get_if<CommandPalette>(&overlay); }
    const CommandPalette* palette() const { return std::get_if<CommandPalette>(&overlay); }
};

// `selected_connection` value meaning no connection is selected.
inline constexpr std::size_t kNoConnection = std::numeric_limits<std::size_t>::max();

// Scrolls and offsets saturate at 0 and 65,535.
constexpr std::uint16_t saturate_u16(std::int64_t v) {
    return v < 0 ? 0 : v > 65535 ? 65535 : static_cast<std::uint16_t>(v);
}
constexpr void scroll_by(std::uint16_t& value, std::int64_t delta) {
    value = saturate_u16(static_cast<std::int64_t>(value) + delta);
}
// The steps of the keys and the wheel that scroll: PageUp / PageDown in the inspector, ← / →
// in the inspector and the launch log, the assistant's scroll keys, one wheel notch.
inline constexpr std::int64_t kPageScrollLines = 12;
inline constexpr std::int64_t kPanColumns = 8;
inline constexpr std::int64_t kAssistantScrollLines = 8;
inline constexpr std::int64_t kWheelLines = 3;

// Everything of the inspector but the session model: what keys change. A key's work is
// done on the app and, should it fail midway (out of memory), this part is put back as it
// was before the key.
struct InspectorState {
    std::string selected_id;
    std::string filter;
    // The launch-log viewer's query: it outlives the viewer, which asks for it again on opening.
    std::string log_query;
    LogSeverity log_severity = LogSeverity::All;
    std::vector<HistoryEntry> history;
    ShownRows rows;
    std::string notice;
    // The assistant's prompt, and whether it shows raw state: both kept while it is closed.
    std::string prompt;
    std::optional<std::string> last_result_id;
    std::optional<std::string> requests_path;
    std::optional<std::string> pending_selection;
    std::optional<ViewState> last_view_state;
    ViewId view = ViewId::Health;
    std::size_t selected = 0;
    unsigned log_context = 0;
    ResultStatusFilter result_filter = ResultStatusFilter::All;
    std::size_t selected_connection = 0;
    std::uint16_t inspector_scroll = 0;
    std::uint16_t inspector_offset = 0;
    bool filter_editing = false;
    bool raw_evidence = false;
    bool inspector_focus = false;
    bool notice_sticky = false;
    // The notice came while the filter line was typed, so the line shows it.
    bool notice_while_filter_typed = false;
    bool assistant_raw = false;
    bool exit_for_connect = false;
    bool truecolor = false;
    bool osc52_enabled = true;
    // A load of the session file is under way (the first one while no session is shown).
    bool session_loading = false;
    // While the first load runs: a key typed ahead may have opened an input that q types into,
    // so q is kept for the loaded session rather than ending the program.
    bool q_types_ahead = false;
    ScreenState screen;
};

struct TerminalApp : InspectorState {
    SessionModel model;

    // The initial state around a built model.
    TerminalApp() = default;
    TerminalApp(SessionModel m, std::optional<std::string> requests) : model(std::move(m)) {
        requests_path = std::move(requests);
    }
};

// Whether a session is on screen: false only until the first load has been built.
inline bool session_shown(const TerminalApp& app) { return !app.model.session.is_null(); }

}  // namespace qv
