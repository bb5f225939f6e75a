// The lobby's end of its connection to the coin server: coins, the mall's items and the bag.
#include "CoinServer.h"

#include "PropTable.h"
#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "common/protocol/PlayerRecords.h"
#include "common/protocol/ResultInfo.h"
#include "lobby/core/LobbyMessages.h"

CCoinServer::CCoinServer()
{
    // Set in the constructor, before the client can have a connection, so that no request goes out
    // unnoted. A request missed here would have its answer refused later by m_asked in Dispatch,
    // OnShopBatch or OnBagList.
    m_link.WatchSends([this](int id, const uint8_t* body, int length) { NoteRequest(id, body, length); });
}

// Every request may be answered by a result of its id; the shop list and bag requests by their
// lists too.
void CCoinServer::NoteRequest(int id, const uint8_t*, int)
{
    // The shop list is asked for under one id and answered under another, while the bag uses a
    // single id both ways. The note carries the id of the answer, since that is what the handlers
    // look up.
    if (id == CoinMsgId::ShopListRequest)
        m_asked.ExpectMessage(CoinMsgId::ShopList);
    else if (id == CoinMsgId::Bag)
        m_asked.ExpectMessage(CoinMsgId::Bag);
    // Added on top of a list's note, so a bag request leaves two notes: one for the list and one
    // for a result. A note that no answer takes stays in the gate, which stops counting at
    // kMaxNotes for one id.
    m_asked.ExpectResult(id);
}

void CCoinServer::OnConnect(bool connected)
{
    Log(LOG_INFO, "成功连接上货币服务器");
    // The state is set before the sink is told, so a sink that sends from its OnConnect finds it
    // already up to date.
    SetConnected(connected);
    if (m_sink)
        m_sink->OnConnect(this, connected);
}

bool CCoinServer::OnClose(bool active, bool reconnect)
{
    LogFormat(LOG_INFO, "大厅和货币服务断开连接, CCoinServer::OnClose, bactive = %d, reconnect = %d", active ? 1 : 0,
              reconnect ? 1 : 0);
    SetConnected(false);
    if (!OnLinkClosed(reconnect))
        FinishLinkClose();
    return true;
}

bool CCoinServer::OnMsg(int id, const uint8_t* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    LogMsgHeader("CCoinServer::OnMsg", id, length, h1, h2, h3, h4);
    CBinaryStream stream(false);
    stream.Attach(body, static_cast<size_t>(length));
    // Whatever a handler throws ends here: the message is given up and the link stays open.
    // Nothing is rolled back, so what the handler had changed before the throw stands.
    try {
        Dispatch(id, stream);
    } catch (...) {
        LogFormat(LOG_ERROR, "CCoinServer::OnMsg catch error, pid = %d, len = %d", id, length);
    }
    return true;
}

void CCoinServer::Dispatch(int id, CBinaryStream& stream)
{
    switch (id) {
    case CoinMsgId::Result: {
        ResultInfo result;
        Deserialize6(stream, result);
        // The lookup goes by the pid inside the record, which names the request answered, not by
        // the message id. Each result uses up one note: after two requests of the same id, two
        // results pass and a third is dropped.
        if (!m_asked.TakeResult(result.pid)) {
            LogFormat(LOG_ERROR, "CCoinServer::OnMsg 未请求的结果, pid = %d", result.pid);
            break;
        }
        // The result lives on this stack frame, so the pointer holds only during the call; a
        // receiver must copy what it wants to keep.
        SendToMain(LobbyMessage::kCoinResult, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(&result));
        break;
    }
    case CoinMsgId::PlayerBase: {
        PlayerBaseRecord record;
        Deserialize10(stream, record);
        if (m_sink)
            m_sink->OnPlayerBaseInfo(this, record.areaid, record.numberid, record.info);
        break;
    }
    case CoinMsgId::PlayerGame: {
        PlayerGameRecord record;
        Deserialize12(stream, record);
        if (m_sink)
            m_sink->OnPlayerGameinfo(this, record.areaid, record.numberid, record.info);
        break;
    }
    case CoinMsgId::ShopList:
        OnShopBatch(stream);
        break;
    case CoinMsgId::Account:
        OnAccount(stream);
        break;
    case CoinMsgId::Bag:
        OnBagList(stream);
        break;
    case CoinMsgId::BuyProp: {
        CoinRequest28208 record;
        Deserialize28208(stream, record);
        break;
    }
    case CoinMsgId::Stock: {
        StockList record;
        Deserialize28214(stream, record);
        SendToMain(LobbyMessage::kStockList, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(&record));
        break;
    }
    case CoinMsgId::PropInfo:
        OnPropInfo(stream);
        break;
    case CoinMsgId::BagProp:
        OnBagProp(stream);
        break;
    default:
        LogFormat(LOG_ERROR, "未处理的消息, pid = %d", id);
        break;
    }
}

// Only the count items of a batch are stored, so a short batch adds no empty item. A list is
// taken while one was asked for: its first batch announces how many follow (at most
// kMaxShopBatches), and each later batch must be the next one of that list. The whole list then
// replaces the shop table at once; a list that breaks off is dropped with its request.
void CCoinServer::OnShopBatch(CBinaryStream& stream)
{
    Log(LOG_INFO, "CCoinServer::OnMsg() PID_SHOP");
    ShopBatch batch;
    Deserialize28104(stream, batch);
    // An equal number passes, being the last batch. A batch refused here leaves the list under way
    // and its request as they were, unlike the mismatch further down, which ends both.
    if (batch.serialid > batch.serialcnt) {
        LogFormat(LOG_ERROR, "CCoinServer::OnMsg 接受的商城道具信息超过数量! serialid = %d, serialcnt = %d",
                  batch.serialid, batch.serialcnt);
        return;
    }
    // Only looked at, not taken: the one note has to last for all batches of the list and is used
    // up at the last batch or when the list breaks off.
    if (!m_asked.AwaitsMessage(CoinMsgId::ShopList)) {
        LogFormat(LOG_ERROR, "CCoinServer::OnMsg 未请求的商城道具信息, serialid = %d", batch.serialid);
        return;
    }
    // Batch 1 starts over even in the middle of a list, and the items gathered so far are dropped.
    if (batch.serialid == 1) {
        m_shopItems.clear();
        m_nextShopBatch = 1;
        m_shopBatches = batch.serialcnt;
    }
    // For a list of 3, m_nextShopBatch goes 1, 2, 3 and back to 0; if batch 3 follows batch 1, 3
    // is not the expected 2 and the list is dropped. A first batch that announces 101 fails here
    // too, before any of its items is stored.
    if (batch.serialid != m_nextShopBatch || batch.serialcnt != m_shopBatches || m_shopBatches > kMaxShopBatches) {
        LogFormat(LOG_ERROR, "CCoinServer::OnMsg 商城道具信息不属于所列清单, serialid = %d, serialcnt = %d",
                  batch.serialid, batch.serialcnt);
        m_shopItems.clear();
        m_nextShopBatch = 0;
        m_asked.TakeMessage(CoinMsgId::ShopList);  // the list asked for broke off: its request is done
        return;
    }
    for (int32_t i = 0; i < batch.count; ++i)
        m_shopItems[MakePropKey(batch.items[i].itemid, batch.items[i].propareaid)] = batch.items[i];
    if (batch.serialid != batch.serialcnt) {
        ++m_nextShopBatch;
        return;
    }
    m_nextShopBatch = 0;
    m_asked.TakeMessage(CoinMsgId::ShopList);
    g_mallprop.Assign(std::move(m_shopItems));
    // A map that was moved from is valid but its content is unspecified; clearing it makes it
    // certainly empty.
    m_shopItems.clear();
    SendToMain(LobbyMessage::kMallList, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(&g_mallprop));
}

void CCoinServer::OnAccount(CBinaryStream& stream)
{
    PlayerAccountRecord record;
    Deserialize28201(stream, record);
    PlayerBaseInfo base;
    PlayerValue value;
    bool own = false;
    g_localPlayer.UpdateSelf([&](RoomPlayer& self) {
        // Only the signed-in player's account record is taken into the signed-in player (none
        // is before the first own record gave the ids).
        own = (self.areaid != 0 || self.numberid != 0) && self.areaid == record.areaid &&
            self.numberid == record.numberid;
        if (!own)
            return;
        // Runs inside UpdateSelf, and the copies taken at the end let the sink and the log work
        // after the update instead of within it.
        self.base.identity = record.identity;
        self.base.memberleftdays = record.memberleftdays;
        self.base.memberdays = record.memberdays;
        self.value.coin1 = record.coin[0];
        self.value.coin2 = record.coin[1];
        self.value.coin3 = record.coin[2];
        // The array counts from 0 and the fields from 1, so bank[2] is bankcoin3. The other bank
        // entries are not taken.
        self.value.bankcoin3 = record.bank[2];
        base = self.base;
        value = self.value;
    });
    if (!own) {
        LogFormat(LOG_ERROR, "CCoinServer::OnMsg 不是登录玩家的账户, areaid = %d, numberid = %d", record.areaid,
                  record.numberid);
        return;
    }
    if (m_sink)
        m_sink->OnPlayerBaseInfo(this, record.areaid, record.numberid, base);
    if (m_sink)
        m_sink->OnPlayerValue(this, record.areaid, record.numberid, value);
    LogFormat(LOG_DEBUG,
              "CCoinServer::OnMsg coin3 = %d, coin2 = %d, coin1 = %d, bankcoin3 = %d,memberdays=%d,p.identity=%d",
              value.coin3, value.coin2, value.coin1, value.bankcoin3, base.memberdays, base.identity);
}

void CCoinServer::OnBagList(CBinaryStream& stream)
{
    BagList list;
    Deserialize28207List(stream, list);
    // Taken only after the list has been read: if reading throws, the note remains and a later
    // list can still answer the request.
    if (!m_asked.TakeMessage(CoinMsgId::Bag)) {
        Log(LOG_ERROR, "CCoinServer::OnMsg 未请求的背包信息");
        return;
    }
    // Built aside and handed over whole. A list with a count of 0 therefore empties the bag, and
    // of two entries with the same key the later one wins.
    std::map<uint64_t, BagProp> bag;
    for (int32_t i = 0; i < list.count; ++i)
        bag[MakePropKey(list.items[i].propid, list.items[i].areaid)] = list.items[i];
    g_mybag.Assign(std::move(bag));  // the mall never sees the bag half filled
    SendToMain(LobbyMessage::kBagList, reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(&g_mybag));
}

void CCoinServer::OnPropInfo(CBinaryStream& stream)
{
    Log(LOG_INFO, "CCoinServer::OnMsg() PID_PROPINFO");
    PropInfoReply reply;
    Deserialize28216(stream, reply);
    // Changes an item the shop table already has and never adds one; when it is refused, the main
    // window is not told.
    if (!g_mallprop.Replace(MakePropKey(reply.propid, reply.propareaid), reply.info)) {
        LogFormat(LOG_ERROR, "CCoinServer::OnMsg() PID_PROPINFO 商城无此道具 propid = %d, propareaid = %d",
                  reply.propid, reply.propareaid);
        return;
    }
    // The step through uint32_t keeps a negative id from being sign-extended: -1 arrives as
    // 0xFFFFFFFF, not as 64 set bits.
    SendToMain(LobbyMessage::kPropInfo, static_cast<uintptr_t>(static_cast<uint32_t>(reply.propid)), reply.propareaid);
}

void CCoinServer::OnBagProp(CBinaryStream& stream)
{
    Log(LOG_INFO, "CCoinServer::OnMsg() PID_BAGPROP");
    BagPropReply reply;
    Deserialize28218(stream, reply);
    // The bag is changed before the main window hears of it, so the window finds the new entry
    // when it looks.
    if (!g_mybag.Put(MakePropKey(reply.prop.propid, reply.prop.propareaid), reply.prop)) {
        LogFormat(LOG_ERROR, "CCoinServer::OnMsg() PID_BAGPROP 背包已满 propid = %d", reply.prop.propid);
        return;
    }
    SendToMain(LobbyMessage::kBagProp, static_cast<uintptr_t>(static_cast<uint32_t>(reply.prop.propid)),
               reply.prop.propareaid);
}

intptr_t CCoinServer::SendToMain(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Without a poster the message is dropped and 0 returned; the item tables have been updated by
    // then all the same.
    return m_poster ? m_poster->Send(message, wParam, lParam) : 0;
}

bool CCoinServer::Send100(const RelayTarget* record, int32_t h1, int32_t h2)
{
    // A null record gives false and nothing is sent, because the test comes before the
    // dereference.
    return record && SendRecord(CoinMsgId::Relay, Serialize100, *record, h1, h2);
}

IIndirConnect* CCoinServer::GetSendLink()
{
    return ConnectedLink();
}
