// The account dialogs' request records, by the names the dialogs use, on the lobby core's records.
#pragma once

// The lobby core writes these records to the wire (common/protocol); the dialogs fill them field
// by field. Each alias lists its fields in record order as the dialogs fill them.

#include <algorithm>
#include <cstring>
#include <string>

#include "common/protocol/LobbyRecords.h"

// 25050: account name, areaid, nickname, constant 1, password digest, gender, machine address,
// question number, answer, figure number, head picture number, referrer numberid, legal name,
// identity card number.
using RegisterRequest = LobbyRequest25050;
// 25160, both ways: kind (1 in the reset request), question number, raw the server's data, answer,
// new password digest, areaid, the server's value, account.
using PasswordResetRecord = QuestionRecord;
// 25040: areaid, numberid, account (name), pwddigest (text), type (kind), value.
using LobbyRequest = LobbyRequest25040;
// 25060: numberid, areaid, pwddigest, nickname, reserved 0, gender, figure number, head picture
// number.
using GameInfoRequest = LobbyRequest25060;
// 25070, both ways: numberid, areaid, pwddigest, legal name, identity card number, mobile number,
// QQ number, e-mail address.
using IdentityRecord = IdentityInfo;
// 25080: numberid, areaid, kind (0 login, 1 bank password), pwddigest the old digest, newdigest.
using PasswordChangeRequest = LobbyRequest25080;
// 25201: value1 area id, value2 numberid, value3 0, text the signature.
using SignatureRequest = TextRecord;
// 25200: areaid, numberid, pwddigest the login digest, bankdigest, question number, answer.
using SecurityResetRequest = LobbyRequest25200;

// At most limit bytes of the text into the field, which always keeps its terminating zero.
template <size_t N> void CopyField(char (&field)[N], const std::string& text, size_t limit = N - 1)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min({text.size(), limit, N - 1}));
}
