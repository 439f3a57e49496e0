// Puts the process-wide theme back as it was when the scope began, however a test leaves it
// (an assertion that returns early included), so that the next test starts in the same theme.
#pragma once

#include "core/theme.hpp"

namespace lw::test {

class ThemeRestore {
public:
    ThemeRestore() : light_(light_theme()) {}
    ~ThemeRestore() {
        if (light_theme() != light_) set_light_theme(light_);
    }
    ThemeRestore(const ThemeRestore&) = delete;
    ThemeRestore& operator=(const ThemeRestore&) = delete;

private:
    bool light_;
};

}  // namespace lw::test
