// Runs the GoogleTest cases of a labwright test program, with caches of its own and the tests'
// fonts (for the programs it starts).
#include <gtest/gtest.h>

#include "private_cache_home.hpp"
#include "test_fonts.hpp"

int main(int argc, char** argv) {
    lw::test::use_test_fonts();
    const lw::test::PrivateCacheHome cache_home;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
