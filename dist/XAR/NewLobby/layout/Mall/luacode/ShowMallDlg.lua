-- The mall window: the items on sale with their prices, a Buy button, and the player's bag.

local kPriceUnits = {[1] = "元宝", [2] = "金币", [3] = "欢乐豆"}
local kBuyTexts = {
    [0] = "购买成功，道具已放入背包",
    [28001] = "您的欢乐豆不够，购买失败",
    [28002] = "该道具已下架，请选择其它道具",
    [105002] = "登录密码不正确，请重新输入",
}

local view = {}
local items = {}     -- on sale, in the mall's order
local names = {}     -- propid -> name
local bag = {}       -- propid -> bag item

local function Alive()
    return view.window and view.window:IsAlive()
end

local function ItemText(item)
    local unit = kPriceUnits[item.pricetype] or ""
    local price = item.price
    if item.discount and item.discount > 0 and item.discount < 100 then
        price = math.floor(item.price * item.discount / 100)
    end
    return string.format("%-10s %8d %s", item.name, price, unit)
end

-- The list is filled again whenever what is on sale changes (the mall's list arriving, a stock or an
-- item changed): the item the player has chosen stays chosen while it is on sale.
local function ShowItems()
    if not Alive() then
        return
    end
    local chosen = view.shown and view.shown[view.list:GetSel()]
    view.list:Clear()
    for _, item in ipairs(items) do
        view.list:AddItem(ItemText(item))
    end
    view.shown = items
    if chosen then
        for i, item in ipairs(items) do
            if item.itemid == chosen.itemid and item.propareaid == chosen.propareaid then
                view.list:SetSel(i)
            end
        end
    end
end

local function ShowBag()
    if not Alive() then
        return
    end
    view.bag:Clear()
    local ids = {}
    for propid, item in pairs(bag) do
        if item.amount > 0 then
            ids[#ids + 1] = propid
        end
    end
    table.sort(ids)
    for _, propid in ipairs(ids) do
        view.bag:AddItem(string.format("%s  x %d", names[propid] or ("道具 " .. propid), bag[propid].amount))
    end
    if #ids == 0 then
        view.bag:AddItem("（背包是空的）")
    end
end

local function ShowDetails(index)
    local item = items[index]
    if item then
        view.desc:SetText(item.desc ~= "" and item.desc or item.tiptext)
    end
end

local function OnBuy()
    local item = items[view.list:GetSel()]
    if not item then
        ui.MessageBox("请先选择要购买的道具", "商城", 0)
        return
    end
    local password = view.password:GetText()
    if password == "" then
        ui.MessageBox("请输入您的登录密码", "商城", 0)
        view.password:SetFocus()
        return
    end
    GetObject("Quarn.Mall"):BuyProp(item.itemid, 1, password)
end

function ShowMallDlg()
    if not Alive() then
        local w = ui.Window{title = "商城", width = 520, height = 340}
        view.window = w
        w:Label{text = "道具", x = 16, y = 10, w = 200, h = 20}
        view.list = w:List{items = {}, x = 16, y = 32, w = 300, h = 180}
        view.desc = w:Label{text = "", wrap = true, x = 16, y = 218, w = 300, h = 40}
        -- A purchase is proved with the login password, not the bank's.
        w:Label{text = "登录密码：", x = 16, y = 268, w = 70, h = 22}
        view.password = w:Edit{password = true, limit = 32, x = 86, y = 266, w = 130, h = 24}
        view.buy = w:Button{text = "购买", x = 226, y = 264, w = 90, h = 28}
        w:Label{text = "我的背包", x = 332, y = 10, w = 170, h = 20}
        view.bag = w:List{items = {}, x = 332, y = 32, w = 172, h = 226}
        view.close = w:Button{text = "关闭", x = 414, y = 300, w = 90, h = 28}
        view.list:On("onselect", function(index) ShowDetails(index) end)
        view.list:On("ondblclick", function() OnBuy() end)
        view.buy:On("onclick", OnBuy)
        view.close:On("onclick", function() w:Close() end)
    end
    ShowItems()
    ShowBag()
    view.window:Show()
    local mall = GetObject("Quarn.Mall")
    mall:GetMallItem()
    mall:GetMyItem()
end

function AddPropInfo(list)
    items = {}
    for _, item in ipairs(list) do
        items[#items + 1] = item
        names[item.itemid] = item.name
    end
    ShowItems()
    ShowBag()
end

function UpdateMyItemInfo(list)
    bag = {}
    for _, item in ipairs(list) do
        bag[item.propid] = item
    end
    ShowBag()
end

function UpdatePropStock(list)
    for _, stock in ipairs(list) do
        for _, item in ipairs(items) do
            if item.itemid == stock.propid and item.propareaid == stock.propareaid then
                item.stock = stock.stock
                item.status = stock.status
            end
        end
    end
    ShowItems()
end

function UpdateSingleMallPropInfo(changed)
    for i, item in ipairs(items) do
        if item.itemid == changed.itemid and item.propareaid == changed.propareaid then
            items[i] = changed
        end
    end
    names[changed.itemid] = changed.name
    ShowItems()
end

function UpdateSingleBagPropInfo(item)
    bag[item.propid] = item
    ShowBag()
end

function ShowMessageDlg(pid, reason, ext1, ext2, ext3, extstr)
    local text
    if pid == 28208 then
        text = kBuyTexts[reason] or string.format("购买失败，错误代码 = %d", reason)
        if reason == 0 and Alive() then
            view.password:SetText("")
        end
    elseif reason == 0 then
        text = "操作成功"
    else
        text = string.format("操作失败，错误代码 = %d", reason)
    end
    if extstr and extstr ~= "" then
        text = text .. "\n" .. extstr
    end
    ui.MessageBox(text, "商城", 0)
end
