// lw-readme-blocks: prints labwright's README blocks between their markers, for
// scripts/readme-blocks.sh.
#include <iostream>

#include "readme_blocks.hpp"

int main() {
    for (const lw::readme::Block& block : lw::readme::blocks())
        std::cout << "<!-- " << block.name << ": begin -->\n" << block.text << "<!-- " << block.name << ": end -->\n";
    return 0;
}
