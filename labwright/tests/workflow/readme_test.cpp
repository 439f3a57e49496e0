// The README against the program: its key and environment tables are what the printer makes of
// the key tables the window's key router looks keys up in (readme/readme_blocks.cpp, which
// scripts/readme-blocks.sh writes into README.md), and the environment table names every
// variable the sources read, so neither can go stale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "readme_blocks.hpp"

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

// Whether README.md's block of that name is what the program's printer prints, as
// scripts/readme-blocks.sh compares them (the one reader of the README's markers); on a
// difference the script prints it and the command that rewrites the block.
bool readme_block_is_current(std::string_view name) {
    const std::string command = "'" + source_root() + "/scripts/readme-blocks.sh' --check --printer '" + LW_README_PRINTER + "' " + std::string(name);
    return std::system(command.c_str()) == 0;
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

TEST(Readme, LabwrightKeyTablesAreTheProgramsKeyTables) {
    ASSERT_FALSE(source_root().empty()) << "QV_SOURCE_DIR names no source tree";
    EXPECT_TRUE(readme_block_is_current("labwright-keys"));
}

TEST(Readme, LabwrightEnvironmentTableNamesEveryVariableTheProgramReads) {
    ASSERT_FALSE(source_root().empty()) << "QV_SOURCE_DIR names no source tree";
    const std::set<std::string> read = variables_read();
    ASSERT_TRUE(read.contains("QUORVELIN_SOCKET")) << "the scan of labwright/src found no QUORVELIN_SOCKET: it is broken";
    std::set<std::string> documented;
    for (const readme::EnvironmentRow& row : readme::environment_rows()) documented.insert(std::string(row.name));
    for (const std::string& name : read) EXPECT_TRUE(documented.contains(name)) << name << " is read but not in readme_blocks.cpp's table";
    for (const std::string& name : documented) EXPECT_TRUE(read.contains(name)) << name << " is in readme_blocks.cpp's table but never read";
    EXPECT_TRUE(readme_block_is_current("labwright-environment"));
    // The engineers' variables are told in docs/testing.md as well.
    const std::string testing_doc = read_text(source_root() + "/docs/testing.md");
    for (const readme::EnvironmentRow& row : readme::environment_rows()) {
        if (!row.for_engineers) continue;
        EXPECT_NE(testing_doc.find("`" + std::string(row.name) + "`"), std::string::npos) << row.name << " is told nowhere in docs/testing.md";
    }
}

}  // namespace
}  // namespace lw
