// Start-up rules without a window: the window size variable, the metrics hand-off and the
// two timing lines, and the theme decision.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "theme_restore.hpp"
#include "core/core_test_util.hpp"
#include "core/startup.hpp"
#include "core/theme.hpp"

namespace lw {
namespace {

using test::env_of;

TEST(WindowSize, AcceptedAndRejectedForms) {
    struct Case {
        const char* text;
        std::optional<WindowSize> size;
    };
    // Both bounds are inclusive: 800 to 4096 wide and 600 to 2160 high, with rejected rows one
    // step outside. A number may carry one plus sign; spaces, a capital X or anything after the
    // height reject the whole text. A width of 99999999999 is rejected too and must not wrap round
    // into the range.
    const Case cases[] = {
        {"1280x720", WindowSize{1280, 720}}, {"800x600", WindowSize{800, 600}},
        {"4096x2160", WindowSize{4096, 2160}}, {"+1280x+720", WindowSize{1280, 720}},
        {"799x600", std::nullopt}, {"4097x600", std::nullopt}, {"1280x599", std::nullopt},
        {"1280x2161", std::nullopt}, {"1280 x 720", std::nullopt}, {"1280X720", std::nullopt},
        {"x720", std::nullopt}, {"1280x", std::nullopt}, {"-1280x720", std::nullopt},
        {"1280x720x1", std::nullopt}, {"1200x800x2", std::nullopt}, {"+x720", std::nullopt},
        {"1280", std::nullopt}, {"99999999999x720", std::nullopt}, {"", std::nullopt},
        {"++1280x720", std::nullopt}, {"1280x720 ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_window_size(c.text), c.size) << c.text;
    // An unset variable gives no size, the same answer as a malformed one.
    EXPECT_EQ(window_size_from_env(env_of({})), std::nullopt);
    EXPECT_EQ(window_size_from_env(env_of({{"QUORVELIN_WINDOW_SIZE", "1024x768"}})), (WindowSize{1024, 768}));
}

TEST(StartupLines, WholeMillisecondsAndShapes) {
    // A fixed origin, not the clock, makes each expected number exact.
    const Instant origin{};
    // One nanosecond short of 13 ms still counts as 12: the time is cut, not rounded.
    const Instant later = origin + std::chrono::nanoseconds(12'999'999);
    EXPECT_EQ(whole_ms(origin, later), 12u);
    // The result is unsigned, so a negative span has to be stopped at 0 or it would turn into a
    // huge number.
    EXPECT_EQ(whole_ms(later, origin), 0u);  // earlier than the origin counts as 0
    EXPECT_EQ(window_open_line("qt", origin, origin + std::chrono::milliseconds(345)), "qt_window_open_ms=345\n");
    EXPECT_EQ(settled_line("labwright", origin, origin + std::chrono::microseconds(402'900)), "labwright_settled_ms=402\n");
    const StartupFrame frame{origin, origin + std::chrono::milliseconds(40)};
    // Both numbers are measured from main entry: 40 comes from the frame and 71 from the callback
    // time passed in, so 71 is not the 31 ms between them. The line is compared byte for byte,
    // with its closing line break.
    EXPECT_EQ(startup_frame_line("qt-6.4.2-render-next-frame", frame, origin + std::chrono::milliseconds(71)),
              R"({"event":"quorvelin_startup_frame","source":"qt-6.4.2-render-next-frame","clock_origin":"main_entry",)"
              R"("first_workbench_render_entry_ms":40,"post_first_render_next_frame_callback_ms":71})"
              "\n");
}

TEST(StartupMetrics, ArmedOnlyByExactlyOneAndTakenOnce) {
    const Instant entry = SteadyClock::now();
    for (const char* value : {"01", "1 ", "true", ""}) {
        // The armed state is kept outside the test, so init has to run before each take; a near
        // miss of "1" leaves it disarmed.
        init_startup_metrics(env_of({{"QUORVELIN_STARTUP_METRICS", value}}), entry);
        EXPECT_FALSE(take_startup_frame(entry).has_value()) << value;
    }
    init_startup_metrics(env_of({{"QUORVELIN_STARTUP_METRICS", "1"}}), entry);
    const Instant render = entry + std::chrono::milliseconds(5);
    const auto frame = take_startup_frame(render);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->main_entry, entry);
    EXPECT_EQ(frame->render_entry, render);
    // Taking the frame disarms the metrics, so later renders report nothing and this test leaves
    // no armed state behind.
    EXPECT_FALSE(take_startup_frame(render).has_value());  // the first render only
}

TEST(Theme, VariableWinsExactlyElseAppearance) {
    // Settling and toggling change a theme shared by the whole process, so this object is held
    // until the test ends.
    const test::ThemeRestore restore;
    struct Case {
        std::optional<std::string> variable;
        Appearance appearance;
        bool light;
    };
    // Each row pairs its variable with an appearance that would give the opposite answer if the
    // wrong one were used. "Light" under Dark stays dark because a value that does not match
    // exactly is passed over.
    const Case cases[] = {
        {"light", Appearance::Dark, true},         {"dark", Appearance::Light, false},
        {std::nullopt, Appearance::VibrantLight, true}, {std::nullopt, Appearance::VibrantDark, false},
        {"Light", Appearance::Dark, false},         {"dark ", Appearance::Light, true},
        {"", Appearance::Dark, false},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> vars;
        // An unset variable is left out of the map, which keeps it distinct from the empty value
        // in the last row.
        if (c.variable) vars["QUORVELIN_THEME"] = *c.variable;
        settle_theme(env_of(vars), c.appearance);
        EXPECT_EQ(light_theme(), c.light) << c.variable.value_or("(unset)");
    }
    settle_theme(env_of({{"QUORVELIN_THEME", "light"}}), Appearance::Dark);
    EXPECT_EQ(current_palette()[Slot::WindowBackground], 0xeef2f1u);
    // Toggling starts from the settled theme, here light, so the first toggle must show the dark
    // background and the second must bring light back.
    toggle_theme();
    EXPECT_EQ(current_palette()[Slot::WindowBackground], 0x0d181du);
    toggle_theme();
    EXPECT_TRUE(light_theme());
    // In both palettes these two slots must hold the same color, so they have to be changed
    // together.
    for (const Palette* p : {&dark_palette, &light_palette}) EXPECT_EQ((*p)[Slot::Success], (*p)[Slot::SuccessPill]);
}

}  // namespace
}  // namespace lw
