// The modal message box of the foundation, behind a hook the window layer or a test registers.
#include "MessageBoxHook.h"

#include "Diagnostics.h"

#include <atomic>
#include <string>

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
    // No window layer: the box's text is a line of standard error.
    std::string line = std::string(caption) + ": " + text + "\n";
    Diagnose(line.c_str());
}
