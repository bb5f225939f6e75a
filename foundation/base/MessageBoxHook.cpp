// The modal message box of the foundation, behind a hook the window layer or a test registers.
#include "MessageBoxHook.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<MessageBoxFn> g_messageBox{nullptr};
}

void SetMessageBoxHook(MessageBoxFn fn)
{
    g_messageBox.store(fn);
}

void ShowMessageBoxA(const char* text, const char* caption)
{
    if (!text)
        text = "";
    if (!caption)
        caption = "错误";
    MessageBoxFn fn = g_messageBox.load();
    if (fn) {
        fn(text, caption);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}
