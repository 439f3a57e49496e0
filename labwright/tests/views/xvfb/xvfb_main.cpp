// Runs the cases on an X server of this process's own: Xvfb on a display it picks itself, the
// xcb platform on it, one QApplication around the GoogleTest run, caches and fonts of its own. Listing
// the cases (ctest's discovery) needs no display.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "private_cache_home.hpp"
#include "test_fonts.hpp"
#include "xvfb_server.hpp"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    if (access(lw::test::xvfb_path, X_OK) != 0) {
        std::fprintf(stderr, "%s is needed to run these tests (scripts/install-deps.sh installs it)\n", lw::test::xvfb_path);
        return 1;
    }
    const lw::test::XvfbServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    lw::test::use_test_fonts();
    int status = 1;
    {
        const lw::test::PrivateCacheHome cache_home;
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    return status;
}
