// The typed senders of the lobby link; CLobbyClient derives from this family.
#pragma once

#include "LobbyMsgId.h"
#include "LobbyRecords.h"
#include "TypedSender.h"

// Safe from any thread (see CTypedSender). Each sender returns false for a null record, when the
// lobby connection is missing or not connected, or when the record does not fit; nothing is logged.
class CLobbySender : protected CTypedSender {
public:
    bool SendSystemInfo(const LobbyRequest25005* record, int32_t h1, int32_t h2);
    bool Send25010(const LoginRequest* record, int32_t h1, int32_t h2);
    bool SendLobbyRequest(const LobbyRequest25040* record, int32_t h1, int32_t h2);
    bool Send25050(const LobbyRequest25050* record, int32_t h1, int32_t h2);
    bool Send25060(const LobbyRequest25060* record, int32_t h1, int32_t h2);
    bool Send25070(const IdentityInfo* record, int32_t h1, int32_t h2);
    bool Send25080(const LobbyRequest25080* record, int32_t h1, int32_t h2);
    bool Send25090(const LobbyRequest25090* record, int32_t h1, int32_t h2);
    bool Send25100(const LobbyRecord25100* record, int32_t h1, int32_t h2);
    bool Send25140(const LobbyRequest25140* record, int32_t h1, int32_t h2);
    bool Send25160(const QuestionRecord* record, int32_t h1, int32_t h2);
    bool Send25170(const TextRecord* record, int32_t h1, int32_t h2);
    bool Send25181(const LobbyRequest25181* record, int32_t h1, int32_t h2);
    bool Send25182(const LobbyRequest25182* record, int32_t h1, int32_t h2);
    bool Send25200(const LobbyRequest25200* record, int32_t h1, int32_t h2);
    bool Send25201(const TextRecord* record, int32_t h1, int32_t h2);

protected:
    CLobbySender() : CTypedSender(Failure::Silent) {}
};
