-- The lobby's interface package: the login window, run modally until the player has signed in or
-- closed the lobby. The lobby's main window shows only after this script has returned.

local login = GetObject("Quarn.Login")
local record = GetObject("Quarn.UserRecord")
local me = GetObject("Quarn.Me")
local log = GetObject("Quarn.Log")

local kAnswerMs = 15000      -- no answer within this time: the server is said to be silent
local kRecordPollMs = 100    -- after a good answer: wait for the player's record ...
local kRecordWaitMs = 3000   -- ... at most this long
local kUpdaterWaitMs = 10000 -- an updater that has not taken the lobby's update by then is not coming

local kReasonTexts = {
    [105001] = "账号不存在，请检查后重新输入",
    [105002] = "密码不正确，请重新输入",
    [80004] = "您的大厅不是最新版本，请更新后重新登录",
}

local view = {}
local area = login:GetI("config.areaid")

-- Saved logins of this area: the accounts, most recent first, and the digest kept for each.
local function SavedLogins()
    record:Load(area)
    local accounts, digests = {}, {}
    for i = 0, record:GetUserCount() - 1 do
        local id = record:GetUserID(i)
        if id ~= "" then
            accounts[#accounts + 1] = id
            digests[id] = record:GetPwdByUserID(id)
        end
    end
    return accounts, digests
end

local accounts, digests = SavedLogins()

-- The result text is read field by field, never run: its extstr comes from the server.
local function ReadResult(text)
    local result = {}
    local numbers = string.match(text, "^(.-)extstr=") or text
    for key, value in string.gmatch(numbers, "(%a+%d?)=(%-?%d+)") do
        result[key] = tonumber(value)
    end
    return result
end

local function Status(text)
    if view.status and view.status:IsAlive() then
        view.status:SetText(text)
    end
end

local function StopTimers()
    if view.answerTimer then
        ui.KillTimer(view.answerTimer)
        view.answerTimer = nil
    end
    if view.recordTimer then
        ui.KillTimer(view.recordTimer)
        view.recordTimer = nil
    end
    if view.updateTimer then
        ui.KillTimer(view.updateTimer)
        view.updateTimer = nil
    end
    if view.checkTimer then
        ui.KillTimer(view.checkTimer)
        view.checkTimer = nil
    end
    if view.connectTimer then
        ui.KillTimer(view.connectTimer)
        view.connectTimer = nil
    end
end

local function Busy(busy)
    view.busy = busy
    view.loginButton:Enable(not busy)
    view.account:Enable(not busy)
    view.password:Enable(not busy)
end

-- The player's record has come (message 10): remember the login when asked, and let the lobby go on.
local function Finish()
    StopTimers()
    if view.remember:GetChecked() and view.sentDigest ~= "" then
        local saved, why = record:SaveLoginInfo(area, view.sentAccount, view.sentDigest, record:GetNetworkType())
        if saved == false then
            ui.MessageBox("密码没有记住：保存登录信息失败（" .. (why or "写入文件出错") .. "），下次登录时请重新输入密码。",
                "记住密码", 0)
        end
    end
    view.signedIn = true
    view.window:EndModal(1)
end

local function OnResult(text)
    if not view.busy then
        return
    end
    local result = ReadResult(text)
    if result.pid ~= 25010 then
        return
    end
    if view.answerTimer then
        ui.KillTimer(view.answerTimer)
        view.answerTimer = nil
    end
    if result.reason ~= 0 then
        Busy(false)
        Status(kReasonTexts[result.reason] or string.format("登录失败，错误代码 = %d", result.reason or -1))
        view.password:SetText("")
        view.useSaved = false
        view.password:SetFocus()
        return
    end
    Status("登录成功，正在进入大厅...")
    local waited = 0
    if me:GetNumberid() ~= 0 then
        Finish()
        return
    end
    if view.recordTimer then
        ui.KillTimer(view.recordTimer)  -- a second answer: one wait for the record
    end
    view.recordTimer = ui.SetTimer(kRecordPollMs, function()
        waited = waited + kRecordPollMs
        if me:GetNumberid() ~= 0 or waited >= kRecordWaitMs then
            Finish()
        end
    end, true)
end

GetObject("Quarn.LuaListener"):AttachListener("OnResult", OnResult)

local function OnLogin()
    if view.busy then
        return
    end
    local account = view.account:GetText()
    local password = view.password:GetText()
    -- The stand-in of a saved login belongs to the account it was shown for: with another account
    -- typed since, its password has to be typed too.
    if view.useSaved and account ~= view.savedAccount then
        view.filling = true
        view.password:SetText("")
        view.filling = false
        view.useSaved = false
        password = ""
    end
    if account == "" then
        Status("请输入账号")
        view.account:SetFocus()
        return
    end
    if password == "" then
        Status("请输入密码")
        view.password:SetFocus()
        return
    end
    view.sentAccount = account
    Busy(true)
    Status("正在登录...")
    if view.useSaved and digests[account] and digests[account] ~= "" then
        view.sentDigest = digests[account]
        login:MD5Login(account, view.sentDigest, "")
    else
        view.sentDigest = record:ChangePwdToMD5(password) or ""
        login:Login(account, password, "")
    end
    view.answerTimer = ui.SetTimer(kAnswerMs, function()
        view.answerTimer = nil
        Busy(false)
        Status("服务器没有响应，请检查网络后重新登录")
    end)
end

-- An account with a saved login fills the password box with a stand-in for the kept digest.
local function ShowAccount(account)
    local digest = digests[account]
    view.useSaved = digest ~= nil and digest ~= ""
    view.savedAccount = account
    view.filling = true
    view.password:SetText(view.useSaved and "********" or "")
    view.filling = false
    view.remember:SetChecked(view.useSaved)
end

local function OnCancel()
    StopTimers()
    view.busy = false
    login:Close()
    view.window:EndModal(0)
    return true
end

local w = ui.Window{title = "用户登录", width = 360, height = 236, onclose = function()
    OnCancel()
    return false
end}
view.window = w
w:Label{text = "欢迎来到游戏大厅", x = 24, y = 14, w = 300, h = 22}
w:Label{text = "账  号：", x = 24, y = 52, w = 60, h = 22}
view.account = w:ComboBox{items = accounts, selected = #accounts > 0 and 1 or 0, editable = true,
                          text = accounts[1] or "", x = 90, y = 50, w = 240, h = 24}
w:Label{text = "密  码：", x = 24, y = 88, w = 60, h = 22}
view.password = w:Edit{password = true, limit = 32, x = 90, y = 86, w = 240, h = 24}
view.remember = w:CheckBox{text = "记住密码", x = 90, y = 118, w = 120, h = 22}
view.status = w:Label{text = "", wrap = true, x = 24, y = 146, w = 312, h = 36}
view.loginButton = w:Button{text = "登录", x = 24, y = 194, w = 72, h = 28}
view.register = w:Button{text = "注册", x = 104, y = 194, w = 72, h = 28}
view.find = w:Button{text = "找回密码", x = 184, y = 194, w = 72, h = 28}
view.cancel = w:Button{text = "取消", x = 264, y = 194, w = 72, h = 28}

view.loginButton:On("onclick", OnLogin)
view.password:On("onenter", OnLogin)
view.cancel:On("onclick", OnCancel)
view.password:On("onchange", function()
    if not view.filling then
        view.useSaved = false
    end
end)
view.account:On("onselect", function(index, text)
    ShowAccount(text)
end)
view.register:On("onclick", function()
    local account, password = login:Register()
    if account then
        view.account:SetText(account)
        view.password:SetText(password or "")
        view.useSaved = false
    end
end)
view.find:On("onclick", function()
    local account, password = login:FindPassword()
    if account then
        view.account:SetText(account)
        view.password:SetText(password or "")
        view.useSaved = false
    end
end)

if #accounts > 0 then
    ShowAccount(accounts[1])
end

-- The update servers the configuration names ("config.update.server0" and on) go to the update
-- controller. The lobby's published version is fetched from the first of them; when it is not
-- the installed one, the lobby hands itself to the updater, which closes it, installs the new
-- lobby and starts it again. The fetch begins once the login window is up: its first transfer
-- loads the download library, which would hold up the window's showing.
local kUpdateServerKey = "config.update.server"
local kUpdateServerCount = 8
local kLobbyNetPath = "Update/Lobby/"
local kPublishedVersionFile = "lobbyversion.ini"
local kUpdateCheckDelayMs = 100

login:AddUpdateServer(kUpdateServerKey, kUpdateServerCount)
local updateServer = ""
for i = kUpdateServerCount - 1, 0, -1 do
    local address = login:GetS(kUpdateServerKey .. i)
    if address ~= "" then
        updateServer = address
    end
end
if updateServer ~= "" then
    if string.sub(updateServer, -1) ~= "/" then
        updateServer = updateServer .. "/"
    end
    local checked = false
    GetObject("Quarn.LuaListener"):AttachListener("DownLoadCallBack", function(code)
        -- Only while the login window is up: an answer that comes after the sign-in (or after the
        -- window closed) must not hand the running lobby to the updater.
        if checked or view.closed then
            return
        end
        checked = true
        if code == 0 and login:CheckNeedUpdate() == 1 then
            Busy(true)
            Status("发现大厅新版本，正在启动更新程序...")
            login:DoUpdate(kLobbyNetPath)
            -- The updater closes this lobby once it has the request; without one the player goes on.
            view.updateTimer = ui.SetTimer(kUpdaterWaitMs, function()
                view.updateTimer = nil
                Busy(false)
                Status("大厅更新未能开始，请稍后再试")
            end)
        end
    end)
    view.checkTimer = ui.SetTimer(kUpdateCheckDelayMs, function()
        view.checkTimer = nil
        login:DownloadFile(updateServer .. kLobbyNetPath .. kPublishedVersionFile, kPublishedVersionFile)
    end)
end

-- The login server's link is asked for once the window is up: setting up its cipher is the
-- process's first use of the crypto library, which would hold up the window's showing.
view.connectTimer = ui.SetTimer(0, function()
    view.connectTimer = nil
    login:ConnectAuthServer()
end)
if #accounts > 0 then
    view.password:SetFocus()
else
    view.account:SetFocus()
end
w:ShowModal()
view.closed = true
StopTimers()
w:Close()
if log then
    log:LOGI(view.signedIn and "login window: signed in" or "login window: closed")
end
