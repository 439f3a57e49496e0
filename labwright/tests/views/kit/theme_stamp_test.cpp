// The one test of a theme change: a stamp renews once per change, whoever changes the flag,
// and a flag set to the value it has is no change (an unchanged render restyles nothing).
#include <gtest/gtest.h>

#include "core/theme.hpp"
#include "theme_restore.hpp"
#include "views/kit/theme_stamp.hpp"

namespace lw {
namespace {

// Whether the stamp's theme is the current one, asked of a copy so that the stamp keeps its own.
bool current(kit::ThemeStamp stamp) { return !stamp.renew(); }

// No QUORVELIN_THEME: the appearance decides.
const EnvLookup no_env = [](std::string_view) { return std::optional<std::string>(); };

TEST(ThemeStamp, RenewsOncePerChangeOfTheFlag) {
    const test::ThemeRestore restore;
    kit::ThemeStamp stamp;
    EXPECT_FALSE(current(stamp));
    EXPECT_TRUE(stamp.renew());  // the first colouring
    EXPECT_FALSE(stamp.renew());
    struct Step {
        const char* what;
        void (*change)();
        bool changed;
    };
    const Step steps[] = {
        {"toggle", [] { toggle_theme(); }, true},
        {"settled to the other theme", [] { settle_theme(no_env, light_theme() ? Appearance::Dark : Appearance::Light); }, true},
        {"settled to the same theme", [] { settle_theme(no_env, light_theme() ? Appearance::Light : Appearance::Dark); }, false},
        {"toggle twice", [] { toggle_theme(); toggle_theme(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(current(stamp), !step.changed);
        EXPECT_EQ(stamp.renew(), step.changed);
        EXPECT_TRUE(current(stamp));
        EXPECT_FALSE(stamp.renew());
    }
}

}  // namespace
}  // namespace lw
