-- The lottery window: draw once, see the outcome; a lottery room's tab closes it.

local kResultTexts = {
    [0] = "恭喜您，抽奖成功！",
}

local view = {}

local function Alive()
    return view.window and view.window:IsAlive()
end

-- matchid: the lottery room whose tab was closed; nil when the player opened the lottery.
function ShowMainWnd(matchid)
    if matchid then
        if Alive() then
            view.window:Close()
        end
        GetObject("Quarn.Lottery"):ExitRoom(matchid)
        return
    end
    if not Alive() then
        local w = ui.Window{title = "幸运抽奖", width = 300, height = 150}
        view.window = w
        w:Label{text = "每次抽奖都有机会获得欢乐豆和道具。", x = 16, y = 14, w = 270, h = 22}
        view.result = w:Label{text = "", wrap = true, x = 16, y = 44, w = 270, h = 44}
        local draw = w:Button{text = "抽奖", x = 112, y = 108, w = 80, h = 28}
        local close = w:Button{text = "关闭", x = 204, y = 108, w = 80, h = 28}
        draw:On("onclick", function()
            view.result:SetText("正在抽奖...")
            GetObject("Quarn.Mall"):DoLottery()
        end)
        close:On("onclick", function() w:Close() end)
    end
    view.window:Show()
end

function OnResult(pid, reason, ext1, ext2, ext3, ext4, ext5)
    local text = kResultTexts[reason] or string.format("抽奖失败，错误代码 = %d", reason or -1)
    if reason == 0 and ext1 and ext1 ~= 0 then
        text = text .. string.format(" 获得 %d", ext1)
    end
    if Alive() then
        view.result:SetText(text)
    else
        ui.MessageBox(text, "幸运抽奖", 0)
    end
end
