-- The update window: drawn into the updater's dialog, fed by its "OnUpdateText" and "OnUpdate" events.

local kStateTexts = {
    [1] = "正在检测",
    [2] = "更新已取消",
    [3] = "最新版本",
    [4] = "正在下载",
    [6] = "正在下载",
    [7] = "正在安装",
    [8] = "更新失败",
    [9] = "安装成功",
}

local view = {}

local function SizeText(bytes)
    if bytes >= 1024 * 1024 then
        return string.format("%.1f MB", bytes / (1024 * 1024))
    elseif bytes >= 1024 then
        return string.format("%.1f KB", bytes / 1024)
    end
    return string.format("%d B", bytes)
end

local function ShowBytes()
    local text = SizeText(view.done) .. " / " .. SizeText(view.total)
    if view.downloading then
        text = text .. "    " .. SizeText(view.speed) .. "/s"
    end
    view.bytes:SetText(text)
end

local updater = GetObject("Quarn.LuaUpdate")

local function OnUpdateText(state)
    local name = updater:GetModuleName()
    if name ~= "" then
        view.window:SetTitle("正在更新：" .. name)
    end
    local text = kStateTexts[state]
    if state == 2 or state == 8 then
        -- Why it ended, in the place of the byte count and the state: what failed, and where.
        view.bytes:SetText("")
        view.state:SetText("")
        view.reason:SetText(text .. "：" .. updater:GetStateText())
    elseif (state == 3 or state == 9) and updater:GetStateText() ~= "" then
        -- The lobby's own update says what it installed, and what the lobby asked for.
        view.bytes:SetText("")
        view.state:SetText("")
        view.reason:SetText(text .. "：" .. updater:GetStateText())
    elseif text then
        view.state:SetText(text)
    end
    view.downloading = (state == 4 or state == 6)
    if state == 3 or state == 9 then
        view.progress:SetValue(100)
    end
    if state == 2 or state == 3 or state == 8 or state == 9 then
        view.cancel:SetText("关闭")
    end
end

local function OnUpdate(state, done, total)
    view.module:SetText(state == 1 and "正在检测更新文件" or (state == 7 and "正在安装更新文件" or "正在下载更新文件"))
    view.done = done
    view.total = total
    if total > 0 then
        view.progress:SetValue(math.floor(done * 100 / total))
    end
    ShowBytes()
end

-- Once a second: the bytes that came in since the last tick.
local function OnTick()
    view.speed = math.max(0, view.done - view.lastDone)
    view.lastDone = view.done
    if view.downloading then
        ShowBytes()
    end
end

function OnInit(hwnd)
    -- The updater's window has neither frame nor caption of its own: the window wears the skin's
    -- frame, its title in the caption band, like the lobby's windows (the content is 267 x 158
    -- in the default skin's frame).
    local w = ui.Window{host = hwnd, title = "游戏大厅更新", frame = true}
    view.window = w
    view.done, view.total, view.speed, view.lastDone = 0, 0, 0, 0
    view.module = w:Label{text = "正在连接更新服务器", x = 16, y = 8, w = 235, h = 20}
    view.progress = w:Progress{min = 0, max = 100, value = 0, percent = true, x = 16, y = 32, w = 235, h = 20}
    view.bytes = w:Label{text = "", x = 16, y = 58, w = 235, h = 20}
    view.state = w:Label{text = "正在连接", x = 16, y = 80, w = 235, h = 20}
    view.reason = w:Label{text = "", wrap = true, x = 16, y = 58, w = 235, h = 62}
    view.cancel = w:Button{text = "取消", x = 171, y = 124, w = 80, h = 26}
    view.cancel:On("onclick", function()
        updater:ExitApp()
    end)
    local app = GetObject("Quarn.UpdateApp")
    app:AttachListener("OnUpdateText", OnUpdateText)
    app:AttachListener("OnUpdate", OnUpdate)
    ui.SetTimer(1000, OnTick, true)
    w:Show()
end
