// The main window's call-backs for the match server link.
#pragma once

#include <cstdint>

#include "foundation/util/RoomPlayer.h"
#include "common/protocol/MatchRecords.h"

class CMatchClient;

// Called on the connection pool's dispatcher thread, one call at a time (OnWithdraw and OnSignUp
// on the thread that calls Withdraw or SignUp). Arrays live for the call only.
class IMatchClientSink {
public:
    virtual ~IMatchClientSink() = default;
    virtual void OnMatchConnected(CMatchClient* client, bool connected) = 0;
    virtual void OnMatchClosed(CMatchClient* client, bool active, bool reconnect) = 0;
    // Message 6: ext4, ext5 and the text are not passed.
    virtual void OnResultMatchClient(CMatchClient* client, int32_t pid, int32_t reason, int32_t ext1, int32_t ext2,
                                     int32_t ext3) = 0;
    // Message 18101.
    virtual void OnMatchStatus(CMatchClient* client, const MatchStatusEntry* entries, int32_t count) = 0;
    // Message 18100: {itemid, matchid} pairs.
    virtual void OnMyMatch(CMatchClient* client, const int32_t (*pairs)[2], int32_t count) = 0;
    // Message 11.
    virtual void OnPlayerValue(CMatchClient* client, int32_t areaid, int32_t numberid, PlayerValue value) = 0;
    // Message 18040.
    virtual void OnMatchStart(CMatchClient* client, int32_t matchid) = 0;
    virtual void OnWithdraw(CMatchClient* client, int32_t matchid) = 0;
    virtual void OnSignUp(CMatchClient* client, int32_t matchid) = 0;
    // Message 18107: {itemid, matchid, sign-up count} entries.
    virtual void OnSignupNum(CMatchClient* client, const int32_t (*entries)[3], int32_t count) = 0;
};
