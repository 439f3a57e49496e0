// Input sent as the X server's own events (the XTEST extension over a connection of its own),
// so they reach the window by the road a user's keyboard and mouse take: the pointer moves, the
// server picks the window under it and the focus window, and Qt reads the events from its socket.
#pragma once

#include <QPoint>

#include <cstdint>

struct xcb_connection_t;

namespace lw::test {

class XInput {
public:
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;
    bool ok() const { return connection_ != nullptr && opcode_ != 0; }

    // A left click at a point of the screen (root coordinates).
    void click(QPoint screen_point);
    // The left button pressed at a point, the pointer moved with it held, and let go.
    void press(QPoint screen_point);
    void move(QPoint screen_point);
    void release();
    // One notch of the wheel at a point (button 5 down, button 4 up).
    void wheel(QPoint screen_point, bool down);
    // One key press and release; `keysym` is an X keysym (a letter's is its ASCII code), with
    // Control held when `control` is set.
    void key(std::uint32_t keysym, bool control = false);
    // One key press and release with the modifier key of `modifier` held (none for 0).
    void key_with(std::uint32_t keysym, std::uint32_t modifier);
    // Waits until the server has handled every request sent so far.
    void sync();

private:
    void fake(std::uint8_t type, std::uint8_t detail, QPoint at = {});
    std::uint8_t keycode_of(std::uint32_t keysym) const;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint8_t opcode_ = 0;
};

// X keysyms of the keys the tests press.
inline constexpr std::uint32_t keysym_tab = 0xff09;
inline constexpr std::uint32_t keysym_escape = 0xff1b;
inline constexpr std::uint32_t keysym_return = 0xff0d;
inline constexpr std::uint32_t keysym_down = 0xff54;
inline constexpr std::uint32_t keysym_end = 0xff57;
inline constexpr std::uint32_t keysym_control = 0xffe3;
inline constexpr std::uint32_t keysym_shift = 0xffe1;

}  // namespace lw::test
