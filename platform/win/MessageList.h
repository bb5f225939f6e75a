// Declares a list of window messages once, so that two names with one number do not compile.
#pragma once

#include "platform/win/WinDefs.h"

// A message list is a macro that hands each message to the macro it is given:
//     #define MY_MESSAGES(X) X(WM_MY_OPEN, WM_USER + 1) X(WM_MY_CLOSE, WM_USER + 2)
//     HALL_DECLARE_MESSAGES(MY_MESSAGES)
// declares `constexpr UINT WM_MY_OPEN = WM_USER + 1;` and so on, and a function whose switch has
// one case per message: a number given twice is a duplicate case, which the compiler rejects.
// HALL_CHECK_MESSAGES(Name, A(HALL_MESSAGE_CASE) B(HALL_MESSAGE_CASE)) checks several lists that
// reach the same windows together.
#define HALL_MESSAGE_CONSTANT(name, number) constexpr UINT name = (number);
#define HALL_MESSAGE_CASE(name, number) case (number):

#define HALL_CHECK_MESSAGES(checkName, ...)                                                                            \
    [[maybe_unused]] constexpr bool checkName(UINT message)                                                            \
    {                                                                                                                  \
        switch (message) {                                                                                             \
            __VA_ARGS__                                                                                                \
            return true;                                                                                               \
        default:                                                                                                       \
            return false;                                                                                              \
        }                                                                                                              \
    }

#define HALL_DECLARE_MESSAGES(list)                                                                                    \
    list(HALL_MESSAGE_CONSTANT) HALL_CHECK_MESSAGES(list##_AreDistinct, list(HALL_MESSAGE_CASE))
