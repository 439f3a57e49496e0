// Puts the process-wide theme back as it was when the scope began, however a test leaves it
// (an assertion that returns early included), so that the next test starts in the same theme.
#pragma once

#include "core/theme.hpp"

namespace lw::test {

// Puts the process-wide theme to light or dark as the user does, by the toggle.
inline void use_light_theme(bool light) {
    if (light_theme() != light) toggle_theme();
}

class ThemeRestore {
public:
    ThemeRestore() : light_(light_theme()) {}
    ~ThemeRestore() {
        use_light_theme(light_);
    }
    ThemeRestore(const ThemeRestore&) = delete;
    ThemeRestore& operator=(const ThemeRestore&) = delete;

private:
    bool light_;
};

}  // namespace lw::test
