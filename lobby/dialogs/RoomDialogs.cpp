// The small dialogs of one room: blessing, flower exchange, player profile and the two game-master consoles.
#include "RoomDialogs.h"

#include "DlgBless.h"
#include "DlgFlower.h"
#include "DlgGM1.h"
#include "DlgGM2.h"
#include "DlgPlayerInfo.h"
#include "lobby/rooms/MatchItem.h"

namespace {

// Makes a room's dialogs on first use and keeps them, so a second command shows the same window
// again. Open sorts out the command, Make finds the dialog or builds it through KeepMade, and Open
// then hands over the player where one is needed and shows the window. Results and texts are
// forwarded only to a dialog already made, and GetWindow likewise gives null until then.
HWND DialogWindowOf(const CWnd* dialog)
{
    return dialog ? dialog->GetSafeHwnd() : nullptr;
}

// A dialog whose window could not be made (or whose skin is missing) is dropped.
template <typename Dialog>
Dialog* KeepMade(std::unique_ptr<Dialog>& kept, std::unique_ptr<Dialog> made, CWnd* parent, bool skinned)
{
    // On either early return the unique_ptr destroys the new dialog and kept stays empty, so the
    // next command tries again.
    if (!made->Create(Dialog::IDD, parent))
        return nullptr;
    // Decided at compile time, since a dialog not derived from CSkinDialog need not have
    // IsSkinLoaded.
    if constexpr (std::is_base_of_v<CSkinDialog, Dialog>)
        if (skinned && !made->IsSkinLoaded())
            return nullptr;
    kept = std::move(made);
    return kept.get();
}

}  // namespace

CRoomDialogs::CRoomDialogs(IPublicRoom& room, CWnd* roomWindow) : m_room(room), m_roomWindow(roomWindow) {}

// Defined here, where the dialog classes are complete, as unique_ptr needs to delete them.
CRoomDialogs::~CRoomDialogs() = default;

bool CRoomDialogs::Open(int command, const RoomPlayer* target)
{
    if (command != kBless && command != kFlower && command != kPlayerInfo && command != kGmUser && command != kGmServer)
        return false;
    CWnd* dialog = Make(command, target);
    // A dialog that could not be made still counts as a handled command; false is kept for
    // commands that are not this class's.
    if (!dialog)
        return true;
    // Set on each opening, because a kept dialog was last given the player of an earlier one.
    if (command == kPlayerInfo)
        m_playerInfo->SetPlayer(target);
    else if (command == kGmUser)
        m_gmUser->SetTargetPlayer(target);
    dialog->CenterWindow(m_roomWindow);
    dialog->ShowWindow(SW_SHOW);
    return true;
}

CWnd* CRoomDialogs::Make(int command, const RoomPlayer* target)
{
    CParvio* client = m_room.GetGameServer();
    switch (command) {
    case kBless:
        return m_bless ? m_bless.get()
                       : KeepMade(m_bless, std::make_unique<CDlgBless>(client, m_roomWindow), m_roomWindow, true);
    case kFlower:
        return m_flower ? m_flower.get()
                        : KeepMade(m_flower, std::make_unique<CDlgFlower>(client, m_roomWindow), m_roomWindow, true);
    case kPlayerInfo:
        return m_playerInfo ? m_playerInfo.get()
                            : KeepMade(m_playerInfo, std::make_unique<CDlgPlayerInfo>(target, client, m_roomWindow),
                                       m_roomWindow, true);
    case kGmUser: {
        if (m_gmUser)
            return m_gmUser.get();
        // A room without an entry gives the console game 0.
        const MatchItem* entry = m_room.GetEntry();
        IPublicRoom* room = &m_room;
        // The lambda holds the room by pointer and looks a player up only when called, so the room
        // must outlive the console's use of it.
        auto lookup = [room](int32_t numberid, int32_t areaid) -> const RoomPlayer* {
            return room->FindPlayer(numberid, areaid);
        };
        return KeepMade(m_gmUser, std::make_unique<CDlgGM1>(client, entry ? entry->info.gameid : 0, lookup),
                        m_roomWindow, false);
    }
    case kGmServer:
        return m_gmServer ? m_gmServer.get()
                          : KeepMade(m_gmServer, std::make_unique<CDlgGM2>(client), m_roomWindow, false);
    default:
        return nullptr;
    }
}

HWND CRoomDialogs::GetWindow(IPublicRoom::Dialog which) const
{
    switch (which) {
    case IPublicRoom::Dialog::Gm1:
        return DialogWindowOf(m_gmUser.get());
    case IPublicRoom::Dialog::Gm2:
        return DialogWindowOf(m_gmServer.get());
    case IPublicRoom::Dialog::PlayerInfo:
        return DialogWindowOf(m_playerInfo.get());
    case IPublicRoom::Dialog::Bless:
        return DialogWindowOf(m_bless.get());
    case IPublicRoom::Dialog::Flower:
        return DialogWindowOf(m_flower.get());
    }
    return nullptr;
}

// Nothing is queued: a result for a dialog not yet made is dropped.
void CRoomDialogs::OnBlessResult(int code)
{
    if (m_bless)
        m_bless->OnResult(code);
}

void CRoomDialogs::OnFlowerResult(int code)
{
    if (m_flower)
        m_flower->OnResult(code);
}

void CRoomDialogs::OnPlayerInfoResult(int code)
{
    if (m_playerInfo)
        m_playerInfo->OnResult(code);
}

void CRoomDialogs::SetPlayerInfoSignature(int32_t areaid, int32_t numberid, const char* text)
{
    if (m_playerInfo)
        m_playerInfo->SetSignature(areaid, numberid, text);
}

void CRoomDialogs::AppendGmOutput(const char* text)
{
    if (m_gmUser)
        m_gmUser->AppendOutput(text);
}

void CRoomDialogs::ShowGmIdentity(const IdentityInfo& record)
{
    if (m_gmUser)
        m_gmUser->ShowIdentity(record);
}
