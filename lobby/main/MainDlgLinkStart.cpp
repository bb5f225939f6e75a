// The first requests of the links the lobby keeps for the whole run: the match and coin servers.
#include "MainDlg.h"

#include "foundation/base/Log.h"
#include "foundation/indir/IndirConnect.h"
#include "lobby/clients/CoinServer.h"
#include "lobby/clients/MatchClient.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/ResultCode.h"
#include "common/protocol/ResultInfo.h"

void CMainDlg::OnMatchConnected(CMatchClient* client, bool connected)
{
    // Started for a failed connection too, before the checks below can return.
    StartMatchTimer();
    if (!client || !connected || !client->IsConnected())
        return;
    // A direct link enters at once. A relayed one first sends its target, and the same enter
    // request follows from OnResultMatchClient when the relay reports success.
    if (client->GetRelayMode() == kLinkDirect)
        SendMatchEnterRequest(client);
    else if (client->GetRelayMode() == kLinkRelayed)
        client->Send100(&client->GetRelayTarget(), 0, 0);
}

void CMainDlg::SendMatchEnterRequest(CMatchClient* client)
{
    EnterRoomRequest request = MakeEnterRoomRequest(0);
    client->Send18004(&request, 0, 0);
}

void CMainDlg::OnResultMatchClient(CMatchClient* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                                   int32_t ext3)
{
    LogFormat(LOG_DEBUG, "CMainDlg::OnResultMatchClient pid = %d, reason = %d, ext1 = %d, ext2 = %d, ext3 = %d", pid,
              reason, ext1, ext2, ext3);
    if (!client)
        return;
    if (pid == GameMsgId::Relay && reason == 0) {
        SendMatchEnterRequest(client);
    } else if (pid == GameMsgId::EnterRoom) {
        if (reason == 0) {
            Log(LOG_INFO, "获取比赛状态和我的比赛");
            // Both requests wait for the server to accept the entry; sent with the enter request
            // they could arrive before the player is known there.
            client->RequestMyMatch();
            client->RequestMatchStatus();
        } else if (reason == ResultCode::NotVerified) {
            Log(LOG_ERROR, "账号未通过比赛服务验证");
            ShowBox("账号未通过比赛服务验证", 16);
        } else if (reason == ResultCode::LoggedInElsewhere) {
            ShowBox(
                "您的账号在其它地方登录，与比赛服务断开连接。如果这不是您自己的操作，请立即修改密码、联系在线客服。",
                16);
            // Without this the link could reconnect by itself and contend with the other login for
            // the account.
            if (IIndirConnect* connect = client->GetConnection())
                connect->SetReconnect(false);
        }
    } else if (pid == GameMsgId::SignUp && ext2 == 1) {
        // ext2 tells the two sign-up answers apart: 1 is a sign-up, 0 a withdrawal. Other values
        // are ignored, and ext1 is passed on with the reason.
        OnSignUpResult(reason, ext1);
    } else if (pid == GameMsgId::SignUp && ext2 == 0) {
        OnWithdrawResult(client, reason, ext1);
    }
}

LRESULT CMainDlg::OnMallResultInfo(WPARAM wParam, LPARAM lParam)
{
    // Both message parameters carry pointers, and a null in either ends the handling with 0.
    auto* client = reinterpret_cast<CCoinServer*>(wParam);
    const auto* result = reinterpret_cast<const ResultInfo*>(lParam);
    if (!client || !result)
        return 0;
    // Success of message 100 starts the coin requests and is answered with 1. A failed 100 goes on
    // to OnMallResult like the other results, and its answer is returned.
    if (result->pid == 100 && result->reason == 0) {
        SendCoinRequests(client);
        Log(LOG_INFO, "CMainDlg::OnMallResultInfo() Send MSGGETSHOP");
        return 1;
    }
    return OnMallResult(*result);
}
