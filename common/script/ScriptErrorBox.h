// The lobby's script-error call-back: one error box at a time.
#pragma once

// The kit's error handler (XLLRT_ErrorHandle). UI thread only.

#include "platform/kit/UiKit.h"

// Shows the error text, then " @ " and the extra information when there is some, in a box with
// the error icon; an error that comes while a box is showing is dropped. Returns 0.
int OnScriptError(lua_State* state, const char16_t* extraInfo, const char16_t* error, const char16_t* stack);
