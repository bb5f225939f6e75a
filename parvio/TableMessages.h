// Every private window message of the game client, each named once for the windows at both its ends.
#pragma once

#include "platform/win/MessageList.h"

// Most go to the table window (CMainDlg), in blocks of 1000 from 11024; beside each: who sends
// it, and what wParam and lParam carry. A text passed by address lives only during the send.
#define HALL_TABLE_MESSAGES(X)                                                                                         \
    /* The table window ends its dialog with OK (posted by itself, the link and main()). */                            \
    X(WM_TABLE_CLOSE, 11024)                                                                                           \
    /* The chat input sends a typed line: wParam the text (GBK, at most 255 bytes), lParam the                         \
       channel. */                                                                                                     \
    X(WM_TABLE_CHAT, 12024)                                                                                            \
    X(WM_TABLE_INPUT_APPEND, 12025) /* wParam a text for the chat input */                                             \
    /* The chat panel or the player list opens the chat input: wParam the channel, lParam a                            \
       whisper target or 0. */                                                                                         \
    X(WM_TABLE_SHOW_INPUT, 12026)                                                                                      \
    X(WM_TABLE_QUIP, 12027) /* the tip pop-up, a quip chosen: wParam 4, lParam the quip number */                      \
    /* The props panel shows a prop's tip: wParam the text, lParam a RECT* in screen coordinates. */                   \
    X(WM_TABLE_PROP_TIP, 13024)                                                                                        \
    X(WM_TABLE_HIDE_TIP, 13025) /* wParam a text */                                                                    \
    X(WM_TABLE_SHOW_QUIPS, 13026) /* the chat panel asks for the quip list */                                          \
    X(WM_TABLE_KEEP_TIP, 13027) /* the tip pop-up: the pointer entered it */                                           \
    X(WM_TABLE_LEAVE_TIP, 13028) /* the tip pop-up or the props panel: the pointer left */                             \
    X(WM_TABLE_NOTHING, 13029)                                                                                         \
    X(WM_TABLE_SYSTEM_SPEECH, 13030) /* wParam a number */                                                             \
    X(WM_TABLE_KICK, 13031) /* the player list: wParam int32_t[3] (match, table, seat) */                              \
    X(WM_TABLE_LOBBY_LOST, 13032) /* start the closing countdown */                                                    \
    X(WM_TABLE_MESSAGE_BTN, 14024) /* the message box: wParam the button id, lParam its type */                        \
    X(WM_TABLE_SETTINGS, 15024) /* wParam 1000: the options changed (lParam: a store's errno, or 0) */                 \
    X(WM_TABLE_SOUND, 16024) /* wParam a file name (GBK) or 0, lParam the mode */                                      \
    X(WM_FRAME_FULLSCREEN, 17024) /* the frame to itself: full screen on or off (0, 0) */                              \
    /* The game link hands a call to the UI thread: wParam a std::function<void()>*. */                                \
    X(WM_LINK_CALL, 19024)                                                                                             \
    /* To the sound window: wParam a code (1 a stream ended, 8 stop it), lParam the stream. */                         \
    X(WM_SOUND_NOTIFY, 953)                                                                                            \
    /* A skinned scroll frame to itself: lay out its bars (wParam vertical, lParam on the left). */                    \
    X(WM_SCROLL_FRAME_LAYOUT, 1124)

HALL_DECLARE_MESSAGES(HALL_TABLE_MESSAGES)
