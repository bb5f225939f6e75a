-- The lottery's interface package; its window is made when the lobby calls callback.lua.
local log = GetObject("Quarn.Log")
if log then
    log:LOGI("lottery package loaded")
end
