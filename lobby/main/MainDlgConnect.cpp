// The main window's connections to the lobby, match, coin and game servers, directly or by relay.
#include "HostPort.h"
#include "MainDlg.h"
#include "MainDlgGameSink.h"

#include <cstring>
#include <memory>

#include "controls/MessageDlg.h"
#include "foundation/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/indir/IndirConnect.h"
#include "foundation/indir/IndirPool.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/LobbyClient.h"
#include "lobby/clients/MatchClient.h"
#include "lobby/clients/Parvio.h"
#include "lobby/rooms/MatchItem.h"

namespace {

// The relay target of a link made in mode 1; a bad value is logged and leaves it empty.
RelayTarget ReadTarget(int mode, const std::string& value, const char* badValueLog)
{
    RelayTarget target = {};
    // The value is parsed in relayed mode only. In other modes the caller gets the zeroed target
    // and nothing is logged, whatever the setting holds.
    if (mode == kLinkRelayed && !ParseRelayTarget(value, &target))
        LogFormat(LOG_ERROR, "%s%s", badValueLog, value.c_str());
    return target;
}

}  // namespace

// Replaces the lobby client. True means that a client for this address is in place, either the
// present one or a new one with its call-back installed.
bool CMainDlg::Connect(std::string address, int port, int mode)
{
    if (!m_pool)
        return false;
    // Only address and port are compared. A call that differs in mode alone keeps the present
    // client and its relay settings.
    if (m_lobbyClient && m_lobbyClient->GetHost() == address && m_lobbyClient->GetPort() == port)
        return true;
    // The new connection is obtained before the old client is touched, so a failure here leaves
    // the current lobby client in use.
    IIndirConnect* connect = m_pool->Connect(address.c_str(), port, true);
    if (!connect) {
        LogFormat(LOG_ERROR, "CMainDlg::Connect 连接服务器失败， ip = %s port = %d", address.c_str(), port);
        return false;
    }
    // The old client is closed first and freed once its last call-back has been delivered.
    if (m_lobbyClient)
        m_lobbyClient->Release();
    // Connection, relay, server and sink are all set before SetCallback, because call-backs may
    // reach the client from that moment on.
    m_lobbyClient = new CLobbyClient();
    m_lobbyClient->SetConnection(connect);
    const RelayTarget target = ReadTarget(mode, CGlobalConfig::GetString("config.login.targetserver"),
                                          "连接验证服务，读取目标服务地址失败, targetip=");
    if (mode == kLinkRelayed)
        LogFormat(LOG_DEBUG, "连接的服务， port =%d, ip = %s", target.port, target.address);
    m_lobbyClient->SetRelay(mode, target);
    m_lobbyClient->SetServer(address, port);
    m_lobbyClient->SetSink(&m_lobbySink);
    if (!connect->SetCallback(m_lobbyClient)) {
        // Clearing the member as well keeps the rest of the window from using a released client.
        // It also keeps the next Connect to this address from returning early as if it were
        // connected.
        m_lobbyClient->Release();
        m_lobbyClient = nullptr;
        LogFormat(LOG_ERROR, "CMainDlg::Connect 设置回调失败， ip = %s port = %d", address.c_str(), port);
        return false;
    }
    return true;
}

bool CMainDlg::ConnectMatchServer(std::string address, int port, int mode)
{
    // An empty address or port 0 is turned down before the pool is asked, and without a log line.
    if (!m_pool || address.empty() || port == 0)
        return false;
    IIndirConnect* connect = m_pool->Connect(address.c_str(), port, false);
    if (!connect) {
        LogFormat(LOG_ERROR, "CMainDlg::ConnectMatchServer 连接服务器失败， ip = %s port = %d", address.c_str(), port);
        return false;
    }
    auto* client = new CMatchClient();
    client->SetConnection(connect);
    client->SetRelay(mode,
                     ReadTarget(mode, CGlobalConfig::GetString("config.match.targetserver"),
                                "连接比赛服务，读取目标服务地址失败, targetip="));
    client->SetHost(address);
    client->SetSink(&m_matchSink);
    // The member is set before the call-back is installed, so code that runs on the first
    // call-back already finds the client there.
    m_matchClient = client;
    const bool installed = connect->SetCallback(client);
    // Reconnecting is switched on before the result is examined, so it applies whether or not the
    // call-back was installed. The client stays in m_matchClient in both cases.
    connect->SetReconnect(true);
    if (!installed) {
        LogFormat(LOG_ERROR, "CMainDlg::ConnectMatchServer 设置回调失败， ip = %s port = %d", address.c_str(), port);
        return false;
    }
    return true;
}

// Follows the steps of ConnectMatchServer with its own relay setting, and also gives the client
// m_poster. No request is sent from here: OnConnect does that once the link is reported as up.
bool CMainDlg::ConnectCoinServer(std::string address, int port, int mode)
{
    if (!m_pool || address.empty() || port == 0)
        return false;
    IIndirConnect* connect = m_pool->Connect(address.c_str(), port, true);
    if (!connect) {
        LogFormat(LOG_ERROR, "CMainDlg::ConnectCoinServer 连接服务器失败， ip = %s port = %d", address.c_str(), port);
        return false;
    }
    auto* client = new CCoinServer();
    client->SetConnection(connect);
    client->SetRelay(mode,
                     ReadTarget(mode, CGlobalConfig::GetString("config.coinserver.targetserver"),
                                "连接CoinServer，读取目标服务地址失败, targetip="));
    client->SetPoster(&m_poster);
    client->SetSink(&m_coinSink);
    // Set before SetCallback, so that a call-back finds the member already pointing at this
    // client.
    m_coinClient = client;
    const bool installed = connect->SetCallback(client);
    connect->SetReconnect(true);
    if (!installed) {
        LogFormat(LOG_ERROR, "CMainDlg::ConnectCoinServer 设置回调失败， ip = %s port = %d", address.c_str(), port);
        return false;
    }
    return true;
}

// Unlike the other connections, this one tells the player when no connection can be had. The entry
// may be null; the client then carries match id 0.
bool CMainDlg::ConnectGameServer(std::string address, int port, int mode, MatchItem* entry)
{
    LogFormat(LOG_DEBUG, "CMainDlg::ConnectGameServer ip=%s,port=%d", address.c_str(), port);
    // A missing pool is treated as a failed connection, so both cases reach the same log line and
    // the same box.
    IIndirConnect* connect = m_pool ? m_pool->Connect(address.c_str(), port, false) : nullptr;
    if (!connect) {
        LogFormat(LOG_ERROR, "CMainDlg::Connect 连接服务器失败， ip = %s port = %d", address.c_str(), port);
        ShowBox("无法连接服务器，请检查您的网络连接或稍后重新尝试", 16);
        return false;
    }
    auto* client = new CParvio(entry ? entry->info.matchid : 0);
    client->SetConnection(connect);
    // The list gathers the game clients made here, while m_gameClient points at the newest one
    // only. Code that means a certain match has to search the list.
    m_gameClients.push_back(client);
    m_gameClient = client;
    RelayTarget target = {};
    if (mode == kLinkRelayed) {
        LogFormat(LOG_DEBUG, "尝试连接游戏服务");
        // The target belongs to the match and comes from its entry, not from the configuration as
        // for the other servers.
        target = ReadTarget(mode, entry ? entry->info.targetserver : "",
                            "连接游戏服务，读取目标服务地址失败, targetip=");
    }
    client->SetRelay(mode, target);
    client->SetPoster(&m_poster);
    client->SetSink(m_gameSink.get());
    const bool installed = connect->SetCallback(client);
    connect->SetReconnect(true);
    if (!installed) {
        LogFormat(LOG_ERROR, "CMainDlg::Connect 设置回调失败， ip = %s port = %d", address.c_str(), port);
        return false;
    }
    return true;
}

// What goes out first depends on the link. A direct link carries the coin requests at once. A
// relayed link first sends the relay its target with Send100, and the requests are not made here.
// A failed connection sends nothing.
void CMainDlg::OnConnect(CCoinServer* client, bool connected)
{
    if (!connected || !client)
        return;
    if (client->GetRelayMode() == kLinkDirect) {
        SendCoinRequests(client);
        Log(LOG_INFO, "CMainDlg::OnConnect() MSGGETSHOP");
    } else if (client->GetRelayMode() == kLinkRelayed) {
        Log(LOG_INFO, "CMainDlg::OnConnect() 发送中转消息");
        client->Send100(&client->GetRelayTarget(), 0, 0);
    }
}

// Sends the account, then the bag request, then the shop request. The client is used unchecked, so
// the caller must pass a valid one, as OnConnect does after its own test.
void CMainDlg::SendCoinRequests(CCoinServer* client)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    PlayerAccountRecord account = {};
    account.numberid = self.numberid;
    account.areaid = self.areaid;
    // At most 32 bytes are copied, and fewer if a zero byte comes first; the zeroed record
    // supplies the rest.
    std::memcpy(account.pwddigest, self.pwddigest, strnlen(self.pwddigest, 32));
    client->Send28201(&account, 0, 0);
    // The record lives on the heap and is freed when this method returns, so Send28207 must be
    // finished with the pointer by then. The same holds for the account record on the stack.
    auto bag = std::make_unique<BagRequest>();
    // sizeof *bag is the size of the record, not of the pointer. The clearing also covers padding
    // and anything a constructor may have set, so it has to come before the fields are filled.
    std::memset(static_cast<void*>(bag.get()), 0, sizeof *bag);
    bag->areaid = self.areaid;
    bag->numberid = self.numberid;
    client->Send28207(bag.get(), 0, 0);
    client->Send28103(self.areaid, 0, 0);
}
