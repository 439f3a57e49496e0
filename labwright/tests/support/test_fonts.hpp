// The fonts every labwright test lays text out with, whatever fonts the machine or the user has:
// the fontconfig file the build makes from fonts.conf.in (LW_TEST_FONTCONFIG), given to the
// process before Qt or a program it starts reads any font.
#pragma once

#include <cstdlib>

namespace lw::test {

inline void use_test_fonts() { ::setenv("FONTCONFIG_FILE", LW_TEST_FONTCONFIG, 1); }

}  // namespace lw::test
