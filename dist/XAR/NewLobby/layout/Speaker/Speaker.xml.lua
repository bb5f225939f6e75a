-- The loudspeaker window: one line to the room (small loudspeaker) or to the whole hall (big one).

local kTitles = {[1] = "小喇叭", [2] = "大喇叭"}
local kLimit = 60   -- bytes of GBK text; a Chinese character takes two

local view = {}

function ShowSpeakerDlg(kind, x, y, prop, matchid)
    if view.window and view.window:IsAlive() then
        view.window:Close()
    end
    local title = kTitles[kind] or "喇叭"
    -- Centred on the screen: the point given (the lower right corner of the room's tables) would
    -- put the window's corner there, and most of it below the screen's edge.
    local w = ui.Window{title = title, width = 360, height = 120}
    view.window = w
    w:Label{text = kind == 2 and "向整个大厅喊话：" or "向本房间喊话：", x = 16, y = 12, w = 320, h = 20}
    local edit = w:Edit{limit = kLimit, x = 16, y = 40, w = 328, h = 24}
    local send = w:Button{text = "发送", x = 176, y = 80, w = 80, h = 28}
    local cancel = w:Button{text = "取消", x = 264, y = 80, w = 80, h = 28}
    local function Send()
        local text = edit:GetText()
        if text == "" then
            edit:SetFocus()
            return
        end
        GetObject("Quarn.Speaker"):SendSpeaker(matchid or 0, kind, text)
        w:Close()
    end
    send:On("onclick", Send)
    edit:On("onenter", Send)
    cancel:On("onclick", function() w:Close() end)
    w:Show()
    edit:SetFocus()
end
