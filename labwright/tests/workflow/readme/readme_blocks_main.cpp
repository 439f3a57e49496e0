// lw-readme-blocks: prints labwright's README blocks between their markers, for
// scripts/readme-blocks.sh; fails, saying why, when a table cannot say something.
#include <iostream>

#include "readme_blocks.hpp"

int main() {
    std::vector<std::string> problems;
    const std::vector<lw::readme::Block> blocks = lw::readme::blocks(problems);
    for (const std::string& problem : problems) std::cerr << "lw-readme-blocks: " << problem << '\n';
    if (!problems.empty()) return 1;
    for (const lw::readme::Block& block : blocks)
        std::cout << "<!-- " << block.name << ": begin -->\n" << block.text << "<!-- " << block.name << ": end -->\n";
    return 0;
}
