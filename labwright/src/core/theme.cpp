/*
 * Keeps the light-or-dark choice, a counter of its changes and a single observer. settle_theme and
 * toggle_theme both store the flag first and notify afterwards, so the observer already sees the
 * new palette and generation. The state is plain and unlocked, so its callers must share one
 * thread.
 */
#include "core/theme.hpp"

#include <utility>

namespace lw {

namespace {

bool g_light_theme = false;
std::uint64_t g_generation = 0;

void store_flag(bool light) {
    // Settling on the value already held leaves the generation as it was, though the observer is
    // still called.
    if (light == g_light_theme) return;
    g_light_theme = light;
    ++g_generation;
}

std::function<void()>& theme_observer() {
    static std::function<void()> observer;
    return observer;
}

void notify_theme_change() {
    if (theme_observer()) theme_observer()();
}

}  // namespace

bool light_theme() { return g_light_theme; }

std::uint64_t theme_generation() { return g_generation; }

const Palette& current_palette() { return g_light_theme ? light_palette : dark_palette; }

void settle_theme(const EnvLookup& env, Appearance appearance) {
    // The appearance is always asked for (the caller did), even when the variable decides.
    bool light = appearance == Appearance::Light || appearance == Appearance::VibrantLight;
    // Any other value, or none, leaves the choice to the appearance.
    if (env_is(env, "QUORVELIN_THEME", "light")) light = true;
    else if (env_is(env, "QUORVELIN_THEME", "dark")) light = false;
    store_flag(light);
    notify_theme_change();
}

void toggle_theme() {
    store_flag(!g_light_theme);
    notify_theme_change();
}

// Replaces the previous observer; an empty function turns notification off.
void set_theme_observer(std::function<void()> observer) { theme_observer() = std::move(observer); }

}  // namespace lw
