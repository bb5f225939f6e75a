// The lobby's script-error call-back: one error box at a time.
#include "ScriptErrorBox.h"

#include "foundation/util/TextConv.h"
#include "platform/win/MessageBox.h"

#include <string>

namespace {

// Shows a script error in a message box and drops errors that arrive while one is open; the flag
// stays set until the box closes.
bool g_boxShowing = false;

std::string ToAnsi(const char16_t* text)
{
    std::string out;
    // A null text gives an empty string; building the u16string from null would be undefined.
    if (text) {
        const std::u16string wide(text);
        WideToAnsi(wide.data(), wide.size(), &out);
    }
    return out;
}

}  // namespace

int OnScriptError(lua_State*, const char16_t* extraInfo, const char16_t* error, const char16_t*)
{
    if (g_boxShowing)
        return 0;
    g_boxShowing = true;
    std::string text = ToAnsi(error);
    // Gives "error @ extraInfo", or the error alone when extraInfo is null or empty.
    if (extraInfo && *extraInfo)
        text += " @ " + ToAnsi(extraInfo);
    CKitBoxScope box;
    MessageBox(nullptr, text.c_str(), "为了帮助我们改进质量,请反馈此脚本错误", MB_OK | MB_ICONERROR);
    g_boxShowing = false;
    return 0;
}
