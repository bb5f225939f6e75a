// The "Quarn.Mall" script object: the mall and the bag, as the UI packages' scripts call it.
#include "MallObject.h"

#include "foundation/base/Log.h"
#include "foundation/util/LocalPlayer.h"
#include "foundation/config/PasswordDigest.h"
#include "lobby/clients/MainWindowPoster.h"
#include "lobby/clients/PropTable.h"
#include "lobby/core/MallSink.h"
#include "lobby/script/CallScriptFunction.h"
#include "lobby/script/MallTables.h"
#include "common/script/ScriptArgs.h"
#include "common/script/ScriptObject.h"
#include "platform/win/WinApp.h"
#include "platform/win/Wnd.h"

#include <cstring>

namespace {

// Turns script calls about props into fixed-layout records and hands them to the sink that
// CMallApp holds. Most methods copy the signed-in player from g_localPlayer, fill a zeroed record
// with that identity and the script's arguments, and send it. No method pushes a result.
// GetMallItem and GetPropInfo also read the shared caches g_mallprop and g_mybag, and answer
// through a window message and a script function respectively. The sink has to be set before the
// first request, or that request goes nowhere.
const XLLRTObjectMethod kMallMethods[] = {
    {"BuyProp", &CMallObject::BuyProp, 0},
    {"GetMyItem", &CMallObject::GetMyItem, 0},
    {"UseProp", &CMallObject::UseProp, 0},
    {"UseCleanScore", &CMallObject::UseCleanScore, 0},
    {"UseFindPlayer", &CMallObject::UseFindPlayer, 0},
    {"PresentProp", &CMallObject::PresentProp, 0},
    {"GetMallItem", &CMallObject::GetMallItem, 0},
    {"PutOnAvatar", &CMallObject::PutOnAvatar, 0},
    {"GetPropInfo", &CMallObject::GetPropInfo, 0},
    {"DoLottery", &CMallObject::DoLottery, 0},
    {nullptr, nullptr, 0},
};

constexpr int32_t kRenameCard = 1005;
constexpr size_t kMallDigestBytes = 32;
constexpr size_t kNicknameBytes = 20;
const char kRoomCallbacks[] = "\\NewLobby\\layout\\Room\\luacode\\Callback.lua";

// The signed-in player's login digest (32 characters) into a field.
template <size_t N> void CopyLoginDigest(char (&field)[N], const RoomPlayer& self)
{
    // Reads at most 32 bytes, so a digest that fills its field with no closing null is still
    // bounded. No terminator is written: a shorter digest is followed by zeros only because the
    // callers start from a zeroed record.
    std::memcpy(field, self.pwddigest, strnlen(self.pwddigest, kMallDigestBytes));
}

// The digest of a password a script gave (UTF-8), 32 characters into a field.
template <size_t N> void CopyPasswordDigest(char (&field)[N], lua_State* state, int index)
{
    // The script's text becomes GBK before it is hashed. Hashing the UTF-8 bytes would give
    // another digest for any password with non-ASCII characters.
    const std::string digest = PasswordDigestString(ScriptArgAnsi(state, index));
    std::memcpy(field, digest.data(), std::min(digest.size(), kMallDigestBytes));
}

// Fields that a method leaves alone go out as 0 instead of stale stack bytes. Use it only for
// plain data records: the memset would overwrite the internals of a member such as std::string.
template <typename Record> Record Zeroed()
{
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// May be null, so each caller tests it before sending. The senders pass pointers to records that
// die when the method returns; a sink that needs the data later must copy it during the call.
IMallSink* Sink()
{
    return CMallApp::GetInstance()->GetSink();
}

// The rename card goes to the lobby server as message 25060 (through the coin link).
void UseRenameCard(lua_State* state, const RoomPlayer& self)
{
    // The script passes the new nickname as argument 3, after the propid. The login digest goes
    // with it, but no password is asked for, unlike in BuyProp and PresentProp.
    auto record = Zeroed<LobbyRequest25060>();
    record.numberid = self.numberid;
    record.areaid = self.areaid;
    CopyLoginDigest(record.pwddigest, self);
    const std::string nickname = ScriptArgAnsi(state, 3);
    std::memcpy(record.nickname, nickname.data(), std::min(nickname.size(), kNicknameBytes));
    record.reserved = 0;
    // The signed-in player's own copy holds the character '1' for male, not the number.
    record.gender = self.base.sex == '1' ? 1 : 0;
    // The coin server takes the card's two pictures the other way round from the user centre's
    // 25060 to the lobby server: the client head picture first, then the lobby figure.
    record.figure = self.base.clientavatar;
    record.headpicture = self.base.avatar;
    if (IMallSink* sink = Sink())
        sink->SendCoin25060(&record);
}

}  // namespace

CMallApp* CMallApp::GetInstance()
{
    static CMallApp app;
    return &app;
}

void* CMallObject::GetObject(void*)
{
    static CMallObject object;
    return &object;
}

void RegisterMallObject(XL_LRT_ENV_HANDLE env)
{
    RegisterScriptObject(env, &CMallObject::GetObject, "Quarn.Mall", "Quarn.Mall.class", kMallMethods);
}

// Sends two digests: the one kept from the login, and one made here from the password in argument
// 4. Arguments 2 and 3 go into value3 and value4 unchecked, so a missing or odd number is not
// caught here.
int CMallObject::BuyProp(lua_State* state)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    auto record = Zeroed<CoinRequest28208>();
    record.areaid = self.areaid;
    record.numberid = self.numberid;
    CopyLoginDigest(record.pwddigest, self);
    CopyPasswordDigest(record.passworddigest, state, 4);
    record.value3 = ScriptArgInt(state, 2);
    record.value4 = ScriptArgInt(state, 3);
    if (IMallSink* sink = Sink())
        sink->Send28208(&record);
    return 0;
}

int CMallObject::GetMyItem(lua_State*)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // The record lives on the heap and is freed on return, so its pointer is good only during
    // Send28207.
    auto record = std::make_unique<BagRequest>();
    std::memset(record.get(), 0, sizeof(BagRequest));
    record->areaid = self.areaid;
    record->numberid = self.numberid;
    record->count = 0;
    if (IMallSink* sink = Sink())
        sink->Send28207(record.get());
    // Logs the size of the bag as it is cached at this moment; the method itself does not touch
    // g_mybag.
    LogFormat(LOG_INFO, "CMallApp::GetMyItem(), _mybag.size() = %d", static_cast<int>(g_mybag.Size()));
    return 0;
}

int CMallObject::UseProp(lua_State* state)
{
    const int32_t propid = ScriptArgInt(state, 2);
    const RoomPlayer self = g_localPlayer.GetSelf();
    // The rename card has to branch off before the general record is built, because it travels as
    // a different message and reads a further argument. Propid 1005 ends here; any other propid
    // continues to Send28209.
    if (propid == kRenameCard) {
        UseRenameCard(state, self);
        return 0;
    }
    auto record = Zeroed<CoinRequest28209>();
    record.values[0] = self.areaid;
    record.values[1] = self.numberid;
    // The second pair repeats the player's own areaid and numberid: the prop is used on oneself.
    // PresentProp fills the same record type but puts another numberid in values[3].
    record.values[2] = self.areaid;
    record.values[3] = self.numberid;
    CopyLoginDigest(record.pwddigest, self);
    record.propid = propid;
    // Fixed at 1 here, while PresentProp takes this field from the script.
    record.value6 = 1;
    if (IMallSink* sink = Sink())
        sink->Send28209(&record);
    return 0;
}

int CMallObject::UseCleanScore(lua_State* state)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    auto record = Zeroed<CoinRequest28211>();
    record.values[0] = self.areaid;
    record.values[1] = self.numberid;
    record.values[2] = self.areaid;
    record.values[3] = self.numberid;
    CopyLoginDigest(record.pwddigest, self);
    for (int i = 0; i < 4; ++i)
        record.more[i] = ScriptArgInt(state, 2 + i);
    if (IMallSink* sink = Sink())
        sink->Send28211(&record);
    return 0;
}

// The first argument is not read; the second is the numberid of the player to find.
int CMallObject::UseFindPlayer(lua_State* state)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    auto record = Zeroed<FindPlayerRecord>();
    record.numberid = self.numberid;
    record.areaid = self.areaid;
    record.findnumberid = ScriptArgInt(state, 3);
    record.value4 = self.areaid;
    if (IMallSink* sink = Sink())
        sink->Send18091(&record);
    return 0;
}

int CMallObject::PresentProp(lua_State* state)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    auto record = Zeroed<CoinRequest28209>();
    record.values[0] = self.areaid;
    record.values[1] = self.numberid;
    record.values[2] = self.areaid;
    // The receiver's numberid comes from the script, but values[2] stays the sender's own areaid,
    // so a present goes to a player of the same area.
    record.values[3] = ScriptArgInt(state, 4);
    CopyLoginDigest(record.pwddigest, self);
    // A present needs the password typed again, as a purchase does; UseProp leaves this field
    // zeroed.
    CopyPasswordDigest(record.passworddigest, state, 5);
    record.propid = ScriptArgInt(state, 2);
    record.value6 = ScriptArgInt(state, 3);
    if (IMallSink* sink = Sink())
        sink->Send28210(&record);
    return 0;
}

// A cached mall goes to the scripts at once through the main window; otherwise the coin server
// is asked for it.
int CMallObject::GetMallItem(lua_State*)
{
    if (g_mallprop.Size() > 0) {
        // SendMessage returns only after the window has handled the message, and it passes the
        // address of the live cache, not a copy. With no main window, nothing is sent and the coin
        // server is not asked either.
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(LobbyMessage::kMallList, reinterpret_cast<WPARAM>(CMallApp::GetInstance()),
                              reinterpret_cast<LPARAM>(&g_mallprop));
    } else {
        const int32_t areaid = g_localPlayer.GetSelf().areaid;
        if (IMallSink* sink = Sink())
            sink->Send28103(&areaid);
    }
    LogFormat(LOG_INFO, "CMallApp::GetMallItem(), _mallprop.size() = %d", static_cast<int>(g_mallprop.Size()));
    return 0;
}

int CMallObject::PutOnAvatar(lua_State* state)
{
    const RoomPlayer self = g_localPlayer.GetSelf();
    // Filled by position, so the order matters: own areaid, own numberid, the script's number,
    // then own areaid again.
    FourIntRecord record = {self.areaid, self.numberid, ScriptArgInt(state, 2), self.areaid};
    if (IMallSink* sink = Sink())
        sink->Send28215(&record);
    return 0;
}

// The room package's "UpdateFunctionPropInfo" gets the prop's mall item and the amount in the bag.
int CMallObject::GetPropInfo(lua_State* state)
{
    const int32_t propid = ScriptArgInt(state, 2);
    // The lambda may run after this method has returned, so it captures propid by value and leaves
    // the Lua state alone. Player, bag and mall are read when it runs, which gives the script the
    // values of that moment.
    CallScriptFunctionWhenReady(kRoomCallbacks, "UpdateFunctionPropInfo", [propid] {
        const int32_t areaid = g_localPlayer.GetSelf().areaid;
        BagProp bag;
        // Both caches are keyed by propid together with the player's areaid. A prop that is not in
        // the bag counts as amount 0, which is no error.
        const int32_t amount = g_mybag.Get(MakePropKey(propid, areaid), &bag) ? bag.amount : 0;
        LogFormat(LOG_INFO, "CMallApp::GetPropInfo propid = %d, amount = %d", propid, amount);
        auto item = Zeroed<PropInfo>();
        if (!g_mallprop.Get(MakePropKey(propid, areaid), &item)) {
            LogFormat(LOG_ERROR, "CMainDlg::GetPropInfo(), 无此道具! propid = %d, propareaid = %d", propid, areaid);
            // Cleared again so that nothing the failed lookup may have left reaches the script.
            // The function is still called, with the propid, an all-zero item and the bag amount.
            item = Zeroed<PropInfo>();
        }
        return std::vector<ScriptValue>{ScriptValue::Number(propid), PropDetailTable(item, amount)};
    });
    return 0;
}

int CMallObject::DoLottery(lua_State*)
{
    if (IMallSink* sink = Sink())
        sink->Send28217();
    return 0;
}
