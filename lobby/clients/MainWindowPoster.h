// The hand-off through which the server clients reach the application's main window.
#pragma once

#include <cstdint>

#include "lobby/core/LobbyMessages.h"

// Implemented by the main window with its window's SendMessage and PostMessage. Send blocks the
// caller until the UI thread has handled the message (records passed by pointer live only that
// long); Post returns at once. Both are called on the connection pool's dispatcher thread.
class IMainWindowPoster {
public:
    virtual ~IMainWindowPoster() = default;
    virtual intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
