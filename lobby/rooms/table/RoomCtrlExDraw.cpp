// Drawing the room view's cells: each table with its chairs, players, desk, lock and labels.
#include "RoomCtrlEx.h"
#include "TableStatus.h"

#include "controls/OffscreenDC.h"
#include "platform/draw/AvatarMap.h"
#include "platform/draw/DrawingHelpers.h"

#include <cstdio>

namespace {

using table_status::IsMember;
using table_status::kLookingOn;

// Paints one cell of the room view. A table is composed in a shared cell image, beginning with a
// fill of the whole cell, and the finished picture is then copied to its place in the target, so
// the drawing steps work in cell coordinates. Order gives the depth: the seats behind the desk,
// the desk, the seats in front of it, the labels, and last the frame of the current table. When
// IsJoinRoom() holds, the cell image is bypassed and the background goes straight to the target.
constexpr COLORREF kDefaultDeskColour = RGB(28, 85, 136);
constexpr COLORREF kLabelColour = RGB(214, 234, 236);
// The frame of the current table (the one clicked, or the one of a player found), two pixels wide
// where the grid's frame region lies, so that the table picked stands out from the others.
constexpr COLORREF kCurrentFrameColour = RGB(255, 176, 32);
constexpr int kCurrentFrameWidth = 2;
constexpr int kLabelHeight = 15;
constexpr int kCountWidth = 20;
constexpr int kAvatarWidth = 76;
constexpr int kAvatarHeight = 146;
constexpr int kAvatarDirectionWidth = 152;  // an idle frame and a playing frame side by side

bool IsLoaded(const CImage* image)
{
    return image && !image->IsNull();
}

// The chair of a seat that covers the desk is the front piece of its direction: 1 and 5 have one.
int FrontChairFrame(int chairIndex)
{
    return chairIndex == 1 ? 7 : chairIndex == 5 ? 8 : chairIndex;
}

}  // namespace

// Outside the join room, an index beyond m_tables or a missing cell image draws nothing. DrawTable
// relies on this check, because it indexes the vector directly.
void CRoomCtrlEx::DrawCell(CDC* whole, int index)
{
    if (IsJoinRoom()) {
        DrawJoinRoom(whole);
        return;
    }
    if (index < 0 || index >= static_cast<int>(m_tables.size()) || !GetCellImage())
        return;
    DrawTable(index);
    // The frame has to follow DrawTable, whose opening fill would wipe it out.
    if (index == GetCurSel())
        DrawCurrentFrame();
    const CRect cell = GetCellRect(index);
    whole->BitBlt(cell.left, cell.top, m_cellWidth, m_cellHeight, GetCellImage(), 0, 0, SRCCOPY);
}

void CRoomCtrlEx::DrawTable(int index)
{
    RoomTable& table = m_tables[static_cast<size_t>(index)];
    std::vector<RoomPlayer*> players;
    PlayersAtTable(players, table);
    bool inGame = false;
    for (const RoomPlayer* player : players)
        inGame = inGame || player->game.status == table_status::kPlaying;

    CDC* dc = GetCellImage();
    // The same image serves one cell after another, so the fill must cover the full cell or parts
    // of the previous table would show through. A m_deskBkColor of 0 counts as not set, so pure
    // black cannot be chosen.
    dc->FillSolidRect(0, 0, m_cellWidth, m_cellHeight, m_deskBkColor ? m_deskBkColor : kDefaultDeskColour);
    // Draws the seats on one side of the desk. A seat that none of the listed players holds gets
    // an empty chair.
    const auto drawSeats = [&](bool shelter) {
        for (const auto& [seat, layout] : m_seats) {
            if (layout.shelterTable != shelter)
                continue;
            bool taken = false;
            for (const RoomPlayer* player : players)
                if (player->game.seat == seat) {
                    DrawSeat(dc, player, seat);
                    taken = true;
                }
            if (!taken)
                DrawSeat(dc, nullptr, seat);
        }
    };
    drawSeats(false);
    const CImage& desk = inGame ? m_deskInGameImage : m_deskImage;
    if (!desk.IsNull())
        desk.AlphaBlend(dc, m_deskRect.left, m_deskRect.top, m_deskRect.right - m_deskRect.left,
                        m_deskRect.bottom - m_deskRect.top, 0, 0, desk.GetWidth(), desk.GetHeight(), 255);
    drawSeats(true);

    char label[96];
    if (table.tableName[0])
        std::snprintf(label, sizeof label, "- %d.%s -", table.tableid, table.tableName);
    else
        std::snprintf(label, sizeof label, "- %d - ", table.tableid);
    const CImage* lock = GetAvatarImage(kLockImage);
    if (table.locked && IsLoaded(lock))
        lock->AlphaBlend(dc, m_lockPos.x, m_lockPos.y, 255);
    DrawTextTransparent(dc, CRect(0, m_cellHeight - kLabelHeight, m_cellWidth, m_cellHeight),
                        DT_CENTER | DT_VCENTER | DT_SINGLELINE, label, kLabelColour, &m_font);
    if (table.lookerOnCount != 0) {
        char count[24];
        std::snprintf(count, sizeof count, "(%d)", table.lookerOnCount);
        // The text starts 20 pixels before the right edge and its box runs past the cell: with a
        // width of 200 it spans 180 to 280. DrawCell copies m_cellWidth pixels, so what lies
        // beyond is not shown.
        DrawTextTransparent(dc,
                            CRect(m_cellWidth - kCountWidth, m_cellHeight - kLabelHeight,
                                  m_cellWidth / 2 + m_cellWidth - kCountWidth, m_cellHeight),
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE, count, kLabelColour, &m_font);
    }
}

void CRoomCtrlEx::DrawCurrentFrame()
{
    CDC* dc = GetCellImage();
    const int w = m_cellWidth, h = m_cellHeight, edge = kCurrentFrameWidth;
    dc->FillSolidRect(0, 0, w, edge, kCurrentFrameColour);
    dc->FillSolidRect(0, h - edge, w, edge, kCurrentFrameColour);
    dc->FillSolidRect(0, 0, edge, h, kCurrentFrameColour);
    dc->FillSolidRect(w - edge, 0, edge, h, kCurrentFrameColour);
}

// The frames lie side by side in one strip and count from 1: with a chair width of 90, frame 7 is
// read from x = 540.
void CRoomCtrlEx::DrawChair(CDC* dc, const SeatLayout& layout, int frame)
{
    if (m_chairImage.IsNull())
        return;
    const RECT& to = layout.seatRect;
    m_chairImage.AlphaBlend(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, (frame - 1) * m_chairWidth, 0,
                            m_chairWidth, m_chairHeight, 255);
}

// Without a player the layout is looked up by seatIndex and the chair keeps its plain frame, even
// in front of the desk. With a player, the seat comes from the player's own record.
void CRoomCtrlEx::DrawSeat(CDC* dc, const RoomPlayer* player, int seatIndex)
{
    if (!player) {
        auto empty = m_seats.find(seatIndex);
        if (empty != m_seats.end())
            DrawChair(dc, empty->second, empty->second.chairIndex);
        return;
    }
    if (player->game.status == kLookingOn)
        return;
    auto found = m_seats.find(player->game.seat);
    if (found == m_seats.end())
        return;
    const SeatLayout& layout = found->second;

    // The server's number may be anything; only 0 .. kMaxAvatarNumber have pictures.
    const int32_t number = player->base.avatar;
    const CImage* avatar = number >= 0 && number <= kMaxAvatarNumber ? GetAvatarImage(kRoomAvatarBase + number)
                                                                     : nullptr;
    // Picture 0 replaces a number out of range or a picture that is not loaded. If it is not
    // loaded either, the chair and the name are still drawn.
    if (!IsLoaded(avatar))
        avatar = GetAvatarImage(kRoomAvatarBase);
    const int32_t status = player->game.status;
    const bool idle = status == 1 || status == 2 || status == 4;
    // Each direction takes 152 pixels, counted from 1, with the idle half first. For chairIndex 3
    // the idle frame starts at 456 - 152 = 304 and the other one at 456 - 76 = 380.
    const int frameX = layout.chairIndex * kAvatarDirectionWidth - (idle ? kAvatarDirectionWidth : kAvatarWidth);
    const auto drawAvatar = [&] {
        if (IsLoaded(avatar))
            avatar->AlphaBlend(dc, layout.avatarX, layout.avatarY, kAvatarWidth, kAvatarHeight, frameX, 0, kAvatarWidth,
                               kAvatarHeight, 255);
    };
    // In front of the desk the chair covers the player, so it is painted second; behind the desk
    // the player covers the chair.
    if (layout.shelterTable) {
        drawAvatar();
        DrawChair(dc, layout, FrontChairFrame(layout.chairIndex));
    } else {
        DrawChair(dc, layout, layout.chairIndex);
        drawAvatar();
    }

    DrawTextTransparent(dc, layout.nameRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE, player->base.nickname,
                        IsMember(*player) ? layout.vipNameColor : layout.nameColor, &m_font);
    const CImage* hand = GetAvatarImage(kRaisedHandImage);
    if (status == 4 && IsLoaded(hand))
        hand->AlphaBlend(dc, layout.readyX, layout.readyY, 255);
}

void CRoomCtrlEx::DrawJoinRoom(CDC* whole)
{
    // A background larger than the client area gets negative offsets, which keeps its middle in
    // view.
    if (!m_bkImage.IsNull())
        m_bkImage.AlphaBlend(whole, (m_clientRect.Width() - m_bkImage.GetWidth()) / 2,
                             (m_clientRect.Height() - m_bkImage.GetHeight()) / 2, 255);
    if (m_joinButton.GetSafeHwnd())
        m_joinButton.ShowWindow(SW_SHOW);
}
