// Calling a named function of a script file of a UI package, with any script values.
#include "CallScriptFunction.h"

#include "ScriptCall.h"

#include "platform/win/MessageBox.h"

void CallScriptFunction(const std::string& relativePath, const char* function, const std::vector<ScriptValue>& args,
                        HWND owner)
{
    CallScriptFunctionWhenReady(relativePath, function, [&args] { return args; }, owner);
}

void CallScriptFunctionWhenReady(const std::string& relativePath, const char* function,
                                 const std::function<std::vector<ScriptValue>()>& makeArgs, HWND owner)
{
    CScriptCall call(relativePath, function);
    if (!call.HasChunk())
        return;
    if (!call.Prepare()) {
        MessageBox(owner, call.LastError().c_str(), nullptr, MB_OK);
        return;
    }
    for (const ScriptValue& arg : makeArgs())
        call.Push(arg);
    if (!call.Call())
        MessageBox(owner, call.LastError().c_str(), nullptr, MB_OK);
}
