// Runs the GoogleTest cases of a labwright test program, with caches of its own.
#include <gtest/gtest.h>

#include "private_cache_home.hpp"

int main(int argc, char** argv) {
    const lw::test::PrivateCacheHome cache_home;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
