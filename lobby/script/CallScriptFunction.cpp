// Calling a named function of a script file of a UI package, with any script values.
#include "CallScriptFunction.h"

#include "ScriptCall.h"

#include "platform/kit/UiKit.h"
#include "platform/win/MessageBox.h"

// Carries a script call from chunk to result within one scope and shows the error text when
// preparing or calling fails. Ready-made arguments take the same path as late ones: a callback
// copies them once Prepare has succeeded, and may hold them by reference because it runs before
// this function returns.
void CallScriptFunction(const std::string& relativePath, const char* function, const std::vector<ScriptValue>& args,
                        HWND owner)
{
    CallScriptFunctionWhenReady(
        relativePath, function, [&args] { return args; }, owner);
}

void ShowScriptCallError(HWND owner, const std::string& text)
{
    // Has to outlive the modal MessageBox below, so it is a named local.
    CKitBoxScope box;
    MessageBox(owner, text.c_str(), nullptr, MB_OK);
}

void CallScriptFunctionWhenReady(const std::string& relativePath, const char* function,
                                 const std::function<std::vector<ScriptValue>()>& makeArgs, HWND owner)
{
    CScriptCall call(relativePath, function);
    if (!call.HasChunk())
        return;
    if (!call.Prepare()) {
        ShowScriptCallError(owner, call.LastError());
        return;
    }
    for (ScriptValue& arg : makeArgs())
        call.Push(std::move(arg));
    if (!call.Call())
        ShowScriptCallError(owner, call.LastError());
}
