// The updater's two script objects: "Quarn.LuaUpdate" and "Quarn.UpdateApp".
#pragma once

#include "platform/kit/UiKit.h"

// Registers both objects in the environment (UI thread, once the kit's loader runs).
void RegisterUpdateScriptObjects(XL_LRT_ENV_HANDLE env);
