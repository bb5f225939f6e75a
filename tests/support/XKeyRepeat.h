// Key repeat on the test's own X display.
//
// The displays of the tests start with the server's key repeat off (tests/support/xtest-run.sh), so
// that a key whose release a loaded machine holds back is typed once. A test of what a held key's
// repeats do turns it on for its display, which no other test shares.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Turns the server's key repeat on for the display of the environment; true once the server has it.
inline bool TurnKeyRepeatOn()
{
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> display(xcb_connect(nullptr, nullptr),
                                                                         &xcb_disconnect);
    if (xcb_connection_has_error(display.get()))
        return false;
    const uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
    xcb_change_keyboard_control(display.get(), XCB_KB_AUTO_REPEAT_MODE, &on);
    std::unique_ptr<xcb_get_keyboard_control_reply_t, decltype(&std::free)> control(
        xcb_get_keyboard_control_reply(display.get(), xcb_get_keyboard_control(display.get()), nullptr), &std::free);
    return control && control->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON;
}
