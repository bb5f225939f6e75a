// The display seen and driven from the benchmark's own process, straight through the X protocol:
// the window manager's windows of a process, and the pointer's clicks. A benchmark that
// times a click to a window drawn then counts neither the start of a helper program (xdotool: a
// shell, `timeout` and xdotool itself, tens of milliseconds each on a loaded machine) before the
// click nor one between a window's drawing and its being found.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/types.h>
#include <sys/uio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class DisplayProbe {
public:
    DisplayProbe()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_clientList = Atom("_NET_CLIENT_LIST");
        m_pid = Atom("_NET_WM_PID");
        m_name = Atom("_NET_WM_NAME");
        m_utf8 = Atom("UTF8_STRING");
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_connection, &XTest());
        m_canClick = xtest && xtest->present;
    }
    ~DisplayProbe() { xcb_disconnect(m_connection); }
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    // A display to watch, whose server takes made-up input (the XTEST extension, which xdotool uses too).
    bool Ok() const { return m_root != 0 && m_canClick; }

    // The window manager's window of the process with the title, mapped; 0 while there is none.
    xcb_window_t Find(pid_t pid, const std::string& title)
    {
        for (const auto& [window, name] : Windows(pid))
            if (name == title)
                return window;
        return 0;
    }

    // The window manager's windows of the process that are mapped, with their titles.
    std::vector<std::pair<xcb_window_t, std::string>> Windows(pid_t pid)
    {
        std::vector<xcb_window_t> clients;
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, 4096),
                nullptr)) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            clients.assign(ids, ids + xcb_get_property_value_length(reply) / sizeof(xcb_window_t));
            free(reply);
        }
        // Every question goes out before the first answer is read: one round trip for them all.
        struct Asked {
            xcb_get_property_cookie_t pid, name;
            xcb_get_window_attributes_cookie_t attributes;
        };
        std::vector<Asked> asked;
        for (xcb_window_t window : clients)
            asked.push_back({xcb_get_property(m_connection, 0, window, m_pid, XCB_ATOM_CARDINAL, 0, 1),
                             xcb_get_property(m_connection, 0, window, m_name, m_utf8, 0, 256),
                             xcb_get_window_attributes(m_connection, window)});
        std::vector<std::pair<xcb_window_t, std::string>> found;
        for (size_t i = 0; i < clients.size(); ++i) {
            xcb_get_property_reply_t* pidReply = xcb_get_property_reply(m_connection, asked[i].pid, nullptr);
            xcb_get_property_reply_t* nameReply = xcb_get_property_reply(m_connection, asked[i].name, nullptr);
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                m_connection, asked[i].attributes, nullptr);
            const bool samePid = pidReply && xcb_get_property_value_length(pidReply) == 4 &&
                *static_cast<const uint32_t*>(xcb_get_property_value(pidReply)) == static_cast<uint32_t>(pid);
            if (samePid && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                found.emplace_back(clients[i],
                                   nameReply ? std::string(static_cast<const char*>(xcb_get_property_value(nameReply)),
                                                           xcb_get_property_value_length(nameReply))
                                             : std::string());
            free(pidReply);
            free(nameReply);
            free(attributes);
        }
        return found;
    }

    // Moves the pointer to the point of the window; back once the server has done it.
    void MovePointer(xcb_window_t window, int x, int y)
    {
        if (xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
                m_connection,
                xcb_translate_coordinates(m_connection, window, m_root, static_cast<int16_t>(x),
                                          static_cast<int16_t>(y)),
                nullptr)) {
            FakeInput(XCB_MOTION_NOTIFY, 0, m_root, reply->dst_x, reply->dst_y);
            free(reply);
        }
        Sync();
    }

    // A click of the left button where the pointer is: pressed and released at once; back once the
    // server has both.
    void Click()
    {
        FakeInput(XCB_BUTTON_PRESS, 1, 0, 0, 0);
        FakeInput(XCB_BUTTON_RELEASE, 1, 0, 0, 0);
        Sync();
    }

private:
    static xcb_extension_t& XTest()
    {
        static xcb_extension_t extension = {"XTEST", 0};
        return extension;
    }

    // The XTEST extension's FakeInput request (minor opcode 2, 36 bytes), with no delay.
    void FakeInput(uint8_t type, uint8_t detail, xcb_window_t root, int x, int y)
    {
        struct Request {
            uint8_t major, minor;
            uint16_t length;
            uint8_t type, detail;
            uint16_t pad0;
            uint32_t time, root, pad1, pad2;
            int16_t x, y;
            uint32_t pad3;
            uint16_t pad4;
            uint8_t pad5, device;
        } request;
        static_assert(sizeof(Request) == 36, "the protocol's layout");
        std::memset(&request, 0, sizeof request);
        request.type = type;
        request.detail = detail;
        request.root = root;
        request.x = static_cast<int16_t>(x);
        request.y = static_cast<int16_t>(y);
        iovec parts[3];
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        const xcb_protocol_request_t protocol = {1, &XTest(), 2, 1};
        xcb_send_request(m_connection, 0, parts + 2, &protocol);
    }

    void Sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : 0;
        free(reply);
        return atom;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_clientList = 0, m_pid = 0, m_name = 0, m_utf8 = 0;
    bool m_canClick = false;
};

}  // namespace bench
