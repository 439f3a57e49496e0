// Runs the GoogleTest cases of a widget test program inside one QApplication, with caches of
// its own and the tests' fonts.
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "private_cache_home.hpp"
#include "test_fonts.hpp"

int main(int argc, char** argv) {
    // Widget tests draw off screen unless a display is asked for explicitly.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    lw::test::use_test_fonts();
    const lw::test::PrivateCacheHome cache_home;
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
