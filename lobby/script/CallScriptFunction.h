// Calling a named function of a script file of a UI package, with any script values.
#pragma once

// UI thread only.

#include "ScriptValue.h"

#include "platform/win/WinDefs.h"

#include <functional>
#include <string>
#include <vector>

// The file is the package-relative GBK path below the program folder's "XAR" folder (for
// example "\\NewLobby\\layout\\Mall\\luacode\\ShowMallDlg.lua"). A missing file or function does
// nothing; a file or call that fails shows the kit's error text in a box owned by owner (or
// none). The script stack is left as it was found.
void CallScriptFunction(const std::string& relativePath, const char* function, const std::vector<ScriptValue>& args,
                        HWND owner = nullptr);
// The box that shows a failed call's error text (GBK), owned by owner or none: it counts as a
// script's box (CKitBoxScope), so that no answer's script opens its own box inside it.
void ShowScriptCallError(HWND owner, const std::string& text);
// CallScriptFunction with the arguments made only once the function is ready to be called (nothing is
// made for a missing file or function, or a file that fails).
void CallScriptFunctionWhenReady(const std::string& relativePath, const char* function,
                                 const std::function<std::vector<ScriptValue>()>& makeArgs, HWND owner = nullptr);
