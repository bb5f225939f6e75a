-- The room's prop windows: using a prop, finding a player, and what the server says about either.

local kFindCard = 1004
local props = {}   -- propid -> the latest information the lobby gave for it
local view = {}

local function CloseOpen()
    if view.window and view.window:IsAlive() then
        view.window:Close()
    end
end

-- The question names the prop once the mall has told its name.
local function Question(info)
    if info and info.name and info.name ~= "" then
        return string.format("确定要使用【%s】吗？", info.name)
    end
    return "确定要使用这个道具吗？"
end

function UpdateFunctionPropInfo(propid, info)
    props[propid] = info
    if view.amount and view.amount:IsAlive() and view.propid == propid then
        view.question:SetText(Question(info))
        view.amount:SetText(string.format("您还有 %d 个", info.propamount or 0))
    end
end

function ShowUsePropDlg(propid, gameid, matchid)
    CloseOpen()
    local w = ui.Window{title = "使用道具", width = 300, height = 130}
    view.window, view.propid = w, propid
    view.question = w:Label{text = Question(props[propid]), x = 16, y = 14, w = 270, h = 22}
    view.amount = w:Label{text = "", x = 16, y = 40, w = 270, h = 22}
    local use = w:Button{text = "使用", x = 112, y = 90, w = 80, h = 28}
    local cancel = w:Button{text = "取消", x = 204, y = 90, w = 80, h = 28}
    use:On("onclick", function()
        GetObject("Quarn.Mall"):UseProp(propid, "")
        w:Close()
    end)
    cancel:On("onclick", function() w:Close() end)
    w:Show()
    GetObject("Quarn.Mall"):GetPropInfo(propid)
end

function ShowFindPlayerDlg(propid, propareaid, gameid, matchid)
    CloseOpen()
    local w = ui.Window{title = "找人", width = 300, height = 130}
    view.window, view.propid = w, propid or kFindCard
    w:Label{text = "请输入要找的玩家的数字账号：", x = 16, y = 14, w = 270, h = 22}
    local number = w:Edit{limit = 10, x = 16, y = 42, w = 268, h = 24}
    local find = w:Button{text = "查找", x = 112, y = 90, w = 80, h = 28}
    local cancel = w:Button{text = "取消", x = 204, y = 90, w = 80, h = 28}
    find:On("onclick", function()
        local numberid = tonumber(number:GetText())
        if not numberid then
            number:SetFocus()
            return
        end
        GetObject("Quarn.Mall"):UseFindPlayer(0, numberid)
        w:Close()
    end)
    cancel:On("onclick", function() w:Close() end)
    w:Show()
    number:SetFocus()
end

function PlayerStatus(findnumberid, position, statustext)
    local text = string.format("玩家 %d：%s", findnumberid or 0, statustext or "")
    if position and position ~= "" then
        text = text .. "\n" .. position
    end
    ui.MessageBox(text, "找人", 0)
end
