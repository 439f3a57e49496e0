/*
 * Drives the X server with faked mouse and keyboard events over its own xcb connection, so a
 * window under test gets them as it would from real devices. Each public action is built from
 * fake() calls, which only queue requests, and ends in sync(), which sends them and waits. Keys
 * are named by keysym and turned into keycodes through the server's current keyboard map.
 */
#include "x_input.hpp"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>

namespace lw::test {

namespace {

// The XTEST FakeInput request (minor opcode 2) as the server reads it.
struct FakeInputRequest {
    // xcb_send_request fills in the opcodes and the length.
    std::uint8_t major_opcode;
    std::uint8_t minor_opcode;
    std::uint16_t length;
    std::uint8_t type;
    std::uint8_t detail;
    std::uint8_t pad0[2];
    std::uint32_t time;
    std::uint32_t root;
    std::uint8_t pad1[8];
    std::int16_t root_x;
    std::int16_t root_y;
    std::uint8_t pad2[7];
    std::uint8_t device_id;
};
static_assert(sizeof(FakeInputRequest) == 36);

// Not const: xcb writes an id into it on first use and finds its cached extension data by it.
xcb_extension_t xtest_extension = {"XTEST", 0};

constexpr std::uint8_t key_press = 2, key_release = 3, button_press = 4, button_release = 5, motion = 6;

}  // namespace

XInput::XInput() {
    // xcb_connect returns an object even when it fails, so the error check decides, and the failed
    // object still has to be disconnected.
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const char name[] = "XTEST";
    xcb_query_extension_reply_t* reply =
        xcb_query_extension_reply(connection_, xcb_query_extension(connection_, sizeof name - 1, name), nullptr);
    if (reply && reply->present) opcode_ = reply->major_opcode;
    std::free(reply);
}

XInput::~XInput() {
    if (connection_) xcb_disconnect(connection_);
}

void XInput::fake(std::uint8_t type, std::uint8_t detail, QPoint at) {
    FakeInputRequest request{};
    request.type = type;
    request.detail = detail;
    request.root = type == motion ? root_ : 0;
    request.root_x = static_cast<std::int16_t>(at.x());
    request.root_y = static_cast<std::int16_t>(at.y());
    // xcb uses the two entries before the pointer it is given, so parts[0] and parts[1] are left
    // free for it.
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_protocol_request_t info{2, &xtest_extension, 2, 1};
    xcb_send_request(connection_, 0, parts + 2, &info);
}

// Looks only at each key's first, unshifted keysym: 'a' is found, while a capital needs 'a' with
// Shift as modifier. Returns 0 if no key has it; real keycodes start at 8.
std::uint8_t XInput::keycode_of(std::uint32_t keysym) const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, static_cast<xcb_keycode_t>(first), static_cast<std::uint8_t>(count)), nullptr);
    std::uint8_t found = 0;
    if (map) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int per = map->keysyms_per_keycode;
        for (int i = 0; i < count && found == 0; ++i)
            if (syms[i * per] == keysym) found = static_cast<std::uint8_t>(first + i);
    }
    std::free(map);
    return found;
}

void XInput::click(QPoint screen_point) {
    fake(motion, 0, screen_point);
    fake(button_press, 1);
    fake(button_release, 1);
    sync();
}

// Leaves the button down until release(), so move() calls in between make a drag.
void XInput::press(QPoint screen_point) {
    fake(motion, 0, screen_point);
    fake(button_press, 1);
    sync();
}

void XInput::move(QPoint screen_point) {
    fake(motion, 0, screen_point);
    sync();
}

void XInput::release() {
    fake(button_release, 1);
    sync();
}

void XInput::wheel(QPoint screen_point, bool down) {
    // X reports a wheel notch as a click of button 4 (up) or 5 (down).
    const std::uint8_t button = down ? 5 : 4;
    fake(motion, 0, screen_point);
    fake(button_press, button);
    fake(button_release, button);
    sync();
}

void XInput::key(std::uint32_t keysym, bool control) { key_with(keysym, control ? keysym_control : 0); }

void XInput::key_with(std::uint32_t keysym, std::uint32_t modifier) {
    const std::uint8_t modifier_code = modifier ? keycode_of(modifier) : 0;
    const std::uint8_t code = keycode_of(keysym);
    // The modifier encloses the key, so Shift with 'a' gives two presses and two releases.
    if (modifier_code) fake(key_press, modifier_code);
    fake(key_press, code);
    fake(key_release, code);
    if (modifier_code) fake(key_release, modifier_code);
    sync();
}

// The reply comes only after the server has handled the earlier requests; the window may still
// have the events to process.
void XInput::sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

}  // namespace lw::test
