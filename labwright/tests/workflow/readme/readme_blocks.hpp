// The README's generated blocks of labwright (its key tables and its environment table), made
// from the program's own tables. lw-readme-blocks prints them for scripts/readme-blocks.sh,
// which writes them into README.md; the README tests check the README against that script.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lw::readme {

struct Block {
    std::string_view name;  // the README's markers: "<!-- {name}: begin -->", "<!-- {name}: end -->"
    std::string text;       // the lines between them
};

// One environment variable the program reads, as the README's table says it; one meant for
// the engineers' measurements is marked so in the table and told in docs/testing.md too.
struct EnvironmentRow {
    std::string_view name;
    std::string_view fallback;
    std::string_view does;
    bool for_engineers = false;
};

std::span<const EnvironmentRow> environment_rows();

// The blocks, in README order.
std::vector<Block> blocks();

}  // namespace lw::readme
