// qv-readme-blocks: prints the terminal's README blocks between their markers, for
// scripts/readme-blocks.sh.
#include <iostream>

#include "readme_blocks.hpp"

int main() {
    for (const qv::readme::Block& block : qv::readme::blocks())
        std::cout << "<!-- " << block.name << ": begin -->\n" << block.text << "<!-- " << block.name << ": end -->\n";
    return 0;
}
