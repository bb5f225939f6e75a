// The profile of a player of the room: the room's facts about the player and the signature asked from the game server.
#pragma once

// UI thread only. The room makes it once and, for each request, gives it the player
// (SetPlayer), centres and shows it. The lobby core gives it the signature of a 25201 answer
// (SetSignature) and the reason of a 25201 result (OnResult) while it is visible. A signature is
// shown only while it is awaited and only for the player shown: the answer of an earlier request
// (a slow server, another profile opened since) or one nobody asked for is dropped.

#include "ServiceDialog.h"
#include "foundation/util/RoomPlayer.h"

class CParvio;

class CDlgPlayerInfo : public CServiceDialog {
public:
    enum { IDD = 200 };
    enum Control {
        kNumberid = 1066,
        kNickname = 1179,
        kBeans = 1072,
        kCharm = 1180,
        kSignature = 1031,
        kAvatar = 1025
    };

    // A null player shows an empty profile.
    CDlgPlayerInfo(const RoomPlayer* player, CParvio* client, CWnd* parent);
    ~CDlgPlayerInfo() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows the player (a copy: the room may drop its record) and asks for the signature.
    void SetPlayer(const RoomPlayer* player);
    // The text of a 25201 answer about the player (areaid, numberid): false when it was dropped.
    bool SetSignature(int32_t areaid, int32_t numberid, const char* text);
    void OnResult(int32_t code);

protected:
    void DrawContent(COffscreenDC* dc) override;

private:
    CParvio* m_client;
    RoomPlayer m_player;
    bool m_hasPlayer = false;
    bool m_awaitingSignature = false;  // the shown player's signature was asked for and has not come
};
