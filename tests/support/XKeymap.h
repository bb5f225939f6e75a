// Keys for the characters a test types that the display's keyboard map lacks (Chinese text).
//
// xdotool types such a character by binding it to a spare key, pressing the key and unbinding it
// again; a program that reads the changed map late (a busy machine) turns the key into another
// character or none. Bound once here, before the program starts, the characters are on the map the
// program reads at its start, and xdotool presses their keys without changing anything.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The code points of the UTF-8 text outside ASCII.
inline std::set<uint32_t> NonAsciiCodePoints(const std::string& utf8)
{
    std::set<uint32_t> points;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length > 1 && i + length <= utf8.size()) {
            uint32_t point = lead & (0x3F >> (length - 1));
            for (size_t k = 1; k < length; ++k)
                point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            points.insert(point);
        }
        i += length;
    }
    return points;
}

// Binds every character of the texts outside ASCII to a key of its own on the display of the
// environment, on keys that have no symbol; true when all are bound.
inline bool BindKeysFor(const std::vector<std::string>& texts)
{
    std::set<uint32_t> points;
    for (const std::string& text : texts)
        points.merge(NonAsciiCodePoints(text));
    if (points.empty())
        return true;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> display(xcb_connect(nullptr, nullptr),
                                                                         &xcb_disconnect);
    if (xcb_connection_has_error(display.get()))
        return false;
    const xcb_setup_t* setup = xcb_get_setup(display.get());
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(display.get(),
                                       xcb_get_keyboard_mapping(display.get(), setup->min_keycode, count), nullptr),
        &std::free);
    if (!map)
        return false;
    const int perKey = map->keysyms_per_keycode;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    auto point = points.begin();
    for (int key = count - 1; key >= 0 && point != points.end(); --key) {
        bool free = true;
        for (int level = 0; level < perKey; ++level)
            free = free && symbols[key * perKey + level] == 0;
        if (!free)
            continue;
        // The keysym of a Unicode character, on the key's plain and shifted levels.
        std::vector<xcb_keysym_t> bound(perKey, 0);
        bound[0] = 0x01000000 | *point;
        if (perKey > 1)
            bound[1] = bound[0];
        const auto keycode = static_cast<xcb_keycode_t>(setup->min_keycode + key);
        if (xcb_generic_error_t* error = xcb_request_check(
                display.get(), xcb_change_keyboard_mapping_checked(display.get(), 1, keycode, perKey, bound.data()))) {
            std::free(error);
            return false;
        }
        ++point;
    }
    return point == points.end();
}
