// The README against the program: its key tables are made here from the key tables the window's
// key router looks keys up in, and its list of environment variables is checked against every
// variable the sources read, so neither can go stale. On a difference the test prints the block
// the README should hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "workflow/actions.hpp"

namespace lw {
namespace {

std::string source_root() {
    const char* root = std::getenv("QV_SOURCE_DIR");
    return root ? root : "";
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The README's lines strictly between "<!-- {name}: begin -->" and "<!-- {name}: end -->".
std::string readme_block(const std::string& readme, std::string_view name) {
    const std::string begin = "<!-- " + std::string(name) + ": begin -->\n";
    const std::string end = "<!-- " + std::string(name) + ": end -->";
    const std::size_t from = readme.find(begin);
    if (from == std::string::npos) return "(no block " + std::string(name) + ")";
    const std::size_t to = readme.find(end, from);
    if (to == std::string::npos) return "(block " + std::string(name) + " not closed)";
    return readme.substr(from + begin.size(), to - from - begin.size());
}

// Every keystroke the router can name: each key with each set of modifiers.
std::vector<Keystroke> every_keystroke() {
    std::vector<Keystroke> out;
    const std::size_t modifier_count = modifier_rows.size();
    for (const KeyName key : enum_values<KeyName>())
        for (unsigned set = 0; set < (1u << modifier_count); ++set) {
            Modifiers mods;
            for (std::size_t i = 0; i < modifier_count; ++i)
                if (set & (1u << i)) mods = mods.with(modifier_rows[i].value);
            out.push_back(Keystroke{mods, key});
        }
    return out;
}

std::string key_text(Keystroke keystroke) {
    std::string out = "`";
    for (const ModifierRow& row : modifier_rows)
        if (keystroke.mods.has(row.value)) out += std::string(row.hint) + "+";
    static const std::map<KeyName, std::string> named = {
        {KeyName::Down, "↓"},    {KeyName::Up, "↑"},      {KeyName::Left, "←"},     {KeyName::Right, "→"},
        {KeyName::Space, "Space"}, {KeyName::Escape, "Esc"}, {KeyName::Enter, "Enter"}, {KeyName::Tab, "Tab"},
    };
    std::string name = named.contains(keystroke.key) ? named.at(keystroke.key) : std::string(key_name_text(keystroke.key));
    // A letter after a modifier is written as a capital, as the window's hints write it.
    if (!keystroke.mods.empty() && name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return out + name + "`";
}

// The targets of one context with their keystrokes, in enum order of the keys.
template <class Target>
std::map<Target, std::string> keys_of(KeyContext context) {
    std::map<Target, std::string> keys;
    for (const Keystroke keystroke : every_keystroke()) {
        const std::optional<KeyTarget> target = bound_key(context, keystroke);
        if (!target) continue;
        std::string& text = keys[std::get<Target>(*target)];
        text += (text.empty() ? "" : ", ") + key_text(keystroke);
    }
    return keys;
}

// The words of an action in the table: its palette label, else its button's, else these.
std::string action_words(Action action) {
    for (const PaletteCommand& command : palette_commands())
        if (command.action == action) return std::string(command.label.view());
    if (!button_label(action).view().empty()) return std::string(button_label(action).view());
    static const std::map<Action, std::string> words = {
        {Action::SelectNext, "Next row (demo panes)"},
        {Action::SelectPrevious, "Previous row (demo panes)"},
        {Action::ShowEditor, "Editor pane (writable window)"},
        {Action::ShowReview, "Review pane (writable window)"},
        {Action::OpenPalette, "Command palette"},
        {Action::CloseOverlay, "Close the palette, the runs sheet or the menu"},
        {Action::StepForwardLong, "Step forward 5 s"},
        {Action::StepBackLong, "Step back 5 s"},
    };
    if (!words.contains(action)) {
        ADD_FAILURE() << action_name(action) << " has a key but no words for the README: give it some in readme_test.cpp";
        return "";
    }
    return words.at(action);
}

std::string pages_text(Action action) {
    const bool home = page_handles(ActionPage::Home, action);
    const bool panes = page_handles(ActionPage::Overlay, action);
    return home && panes ? "home, panes" : home ? "home" : "panes";
}

std::string step_words(PaletteStep step) {
    switch (step) {
    case PaletteStep::Previous: return "previous item";
    case PaletteStep::Next: return "next item";
    case PaletteStep::Choose: return "chooses the item";
    case PaletteStep::Dismiss: return "clears the query, then closes the palette";
    case PaletteStep::Stay: return "nothing: the query keeps the focus";
    }
    return "";
}

// The README's two key tables: the Workbench's keys outside inputs, and the palette query's.
std::string key_tables() {
    std::string out = "| Keys | Where | Does | Action |\n|---|---|---|---|\n";
    const std::map<Action, std::string> actions = keys_of<Action>(KeyContext::Workbench);
    for (const Action action : enum_values<Action>())
        if (actions.contains(action))
            out += "| " + actions.at(action) + " | " + pages_text(action) + " | " + action_words(action) + " | `" +
                   std::string(action_name(action)) + "` |\n";
    out += "\n| Keys in the palette's query | Does |\n|---|---|\n";
    const std::map<PaletteStep, std::string> steps = keys_of<PaletteStep>(KeyContext::PaletteQuery);
    for (const PaletteStep step : enum_values<PaletteStep>())
        if (steps.contains(step)) out += "| " + steps.at(step) + " | " + step_words(step) + " |\n";
    return out;
}

// Every environment variable the program's sources read, by name: a getenv or an environment
// lookup (env, env_is) of a literal name, and every literal that is a whole QUORVELIN_ name.
std::set<std::string> variables_read() {
    std::set<std::string> names;
    const std::regex reads[] = {
        std::regex(R"re(getenv\(\s*"([A-Z][A-Z0-9_]*)")re"),
        std::regex(R"re(\benv(?:_is)?\(\s*(?:[A-Za-z_][A-Za-z_0-9]*\s*,\s*)?"([A-Z][A-Z0-9_]*)")re"),
        std::regex(R"re("(QUORVELIN_[A-Z0-9_]+)")re"),
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source_root() + "/labwright/src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
        const std::string text = read_text(entry.path());
        for (const std::regex& read : reads)
            for (std::sregex_iterator m(text.begin(), text.end(), read), end; m != end; ++m) names.insert((*m)[1].str());
    }
    return names;
}

// The variables the README's table names in its first column.
std::set<std::string> variables_documented(const std::string& block) {
    std::set<std::string> names;
    const std::regex row(R"re(^\| `([A-Z][A-Z0-9_]*)` \|)re", std::regex::multiline);
    for (std::sregex_iterator m(block.begin(), block.end(), row), end; m != end; ++m) names.insert((*m)[1].str());
    return names;
}

TEST(Readme, LabwrightKeyTablesAreTheProgramsKeyTables) {
    ASSERT_FALSE(source_root().empty()) << "QV_SOURCE_DIR names no source tree";
    const std::string readme = read_text(source_root() + "/README.md");
    const std::string expected = key_tables();
    EXPECT_TRUE(readme_block(readme, "labwright-keys") == expected)
        << "README.md's block between <!-- labwright-keys: begin --> and <!-- labwright-keys: end --> should read:\n"
        << expected;
}

TEST(Readme, LabwrightEnvironmentTableNamesEveryVariableTheProgramReads) {
    ASSERT_FALSE(source_root().empty()) << "QV_SOURCE_DIR names no source tree";
    const std::set<std::string> read = variables_read();
    ASSERT_TRUE(read.contains("QUORVELIN_SOCKET")) << "the scan of labwright/src found no QUORVELIN_SOCKET: it is broken";
    const std::set<std::string> documented =
        variables_documented(readme_block(read_text(source_root() + "/README.md"), "labwright-environment"));
    for (const std::string& name : read) EXPECT_TRUE(documented.contains(name)) << name << " is read but not in README.md";
    for (const std::string& name : documented) EXPECT_TRUE(read.contains(name)) << name << " is in README.md but never read";
}

}  // namespace
}  // namespace lw
