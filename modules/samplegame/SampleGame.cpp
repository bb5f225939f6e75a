// The sample game module: two players, noughts and crosses, moves through the table's link.
#include "SampleGame.h"

#include <cstring>
#include <vector>

#include "SampleProtocol.h"
#include "foundation/stream/BinaryStream.h"

namespace {

constexpr COLORREF kResignFace = RGB(176, 58, 46), kAgainFace = RGB(46, 139, 87), kConfirmFace = RGB(120, 28, 20);
// What a round is played for at a room's table (the hall's stake); a match plays for its places.
const char* const kStakeTip = "每局输赢100欢乐豆，认输或离开判负。";
// The chat channels the game client hands to the module alone: the hall's word to the game.
constexpr int kModuleChannels = 0x1C00;
// How long the resign button asks to confirm, unless a move ends the question first.
constexpr UINT kResignQuestionMs = 5000;

}  // namespace

void CSampleGame::Init(int, int playmode, const char* gamename)
{
    m_gamename = gamename ? gamename : "";
    m_matchMode = playmode == 0;
    m_board = std::make_unique<CBoardWnd>();
    m_board->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), m_table, 1);
    m_board->onMove = [this](int cell) { SendMove(cell); };
    m_board->onButton = [this] { OnButton(); };
    m_board->onTimeout = [this] { StopAskingToResign(); };
    m_board->SetStatus(m_matchMode ? "等待比赛开始..." : "等待对手加入...");
    if (!m_matchMode)
        ShowTip(2, kStakeTip);
}

// The hall's word to the game: before a match's first round (a match called off), the board
// says it in place of waiting for the match.
void CSampleGame::OnChatMsg(int channel, const char* text)
{
    if (m_board && m_matchMode && m_seat < 0 && (channel & kModuleChannels) != 0 && text && *text)
        m_board->SetStatus(text);
}

void CSampleGame::MoveWindow(int x, int y, int cx, int cy)
{
    if (m_board)
        m_board->MoveWindow(x, y, cx, cy);
}

void CSampleGame::Close()
{
    if (m_board)
        m_board->DestroyWindow();
    m_board.reset();
}

void CSampleGame::OnGameData(const void* data, int len)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!m_board || len < 2)
        return;
    switch (bytes[0]) {
    case sample::kSeat:
        OnSeat(bytes[1]);
        break;
    case sample::kBoard:
        if (len >= 4)
            OnBoard(bytes[1], bytes[2], bytes[3]);
        break;
    case sample::kEnd:
        OnEnd(bytes[1], len >= 3 ? bytes[2] : sample::kPlayedOut);
        break;
    case sample::kLeft:
        OnLeft();
        break;
    default:
        break;
    }
}

void CSampleGame::OnSeat(int seat)
{
    m_seat = seat;
    m_playing = true;
    StopAskingToResign();
    m_board->SetButton("认输", kResignFace);
    for (int i = 0; i < sample::kCells; ++i)
        m_board->SetCell(i, 0);
    m_board->SetMyTurn(seat == 0);
    m_board->SetStatus(seat == 0 ? "你执 X，先走" : "你执 O，等待对方落子");
    ShowTip(1, "点击空格落子，三子连成一线获胜");
}

// A move ends the resign button's question: a later press asks again.
void CSampleGame::OnBoard(int cell, int seat, int next)
{
    StopAskingToResign();
    m_board->SetCell(cell, seat == 0 ? 1 : 2);
    m_frame->PlaySound(m_gamename + "/sound/move.wav", 0);
    if (next == sample::kNobody) {
        m_board->SetMyTurn(false);
        return;
    }
    m_board->SetMyTurn(next == m_seat);
    m_board->SetStatus(next == m_seat ? "轮到你了" : "等待对方落子");
}

void CSampleGame::OnEnd(int result, int how)
{
    StopAskingToResign();
    m_playing = false;
    m_board->SetMyTurn(false);
    std::string text = result == sample::kDraw ? "平局" : result == m_seat ? "你赢了!" : "你输了";
    if (how == sample::kResigned)
        text = result == m_seat ? "对方认输，你赢了!" : "你已认输";
    else if (how == sample::kOpponentLeft)
        text = "对方离开，你赢了!";
    m_board->SetStatus(text);
    ShowTip(2, text);
    m_frame->PlaySound(m_gamename + "/sound/end.wav", 0);
    // After a left opponent the next round waits for a newcomer, who starts it by sitting down;
    // in a match the hall starts the next round (a draw's replay, the next stage) by itself.
    if (how == sample::kOpponentLeft || m_matchMode)
        m_board->SetButton("");
    else
        m_board->SetButton("再来一局", kAgainFace);
}

void CSampleGame::OnLeft()
{
    m_board->SetButton("");
    if (!m_playing)
        m_board->SetStatus("对方已离开，等待新对手加入...");
    ShowTip(2, "对方已离开座位");
}

void CSampleGame::OnButton()
{
    if (m_playing) {
        // Resigning loses the round (at a room's table its stake too): the first press asks, a
        // press on the asking button resigns.
        if (!m_confirmingResign) {
            AskToResign();
            return;
        }
        // Answered: the button goes until the round's end comes, so nothing resigns twice.
        m_confirmingResign = false;
        m_board->StopTimeout();
        m_board->SetButton("");
        m_board->SetStatus("已认输，等待本局结束...");
        Send(sample::kResign, 0);
        return;
    }
    Send(sample::kAgain, 0);
    m_board->SetButton("");
    m_board->SetStatus("等待对方开始下一局...");
}

// The question stands until the next move or for a few seconds, so that a press long after it,
// meant for nothing, never resigns.
void CSampleGame::AskToResign()
{
    m_confirmingResign = true;
    m_statusBeforeQuestion = m_board->Status();
    m_board->SetButton("确认认输", kConfirmFace);
    m_board->SetStatus(m_matchMode ? "再点一次确认认输，本局判负" : "再点一次确认认输，本局判负，输100欢乐豆");
    m_board->StartTimeout(kResignQuestionMs);
}

void CSampleGame::StopAskingToResign()
{
    if (!m_confirmingResign)
        return;
    m_confirmingResign = false;
    m_board->StopTimeout();
    m_board->SetButton("认输", kResignFace);
    m_board->SetStatus(m_statusBeforeQuestion);
}

void CSampleGame::SendMove(int cell)
{
    StopAskingToResign();
    m_board->SetMyTurn(false);
    Send(sample::kMove, static_cast<uint8_t>(cell));
}

void CSampleGame::Send(uint8_t kind, uint8_t value)
{
    const uint8_t bytes[2] = {kind, value};
    m_frame->SendGameData(bytes, sizeof bytes);
}

void CSampleGame::ShowTip(int type, const std::string& text)
{
    std::vector<char> block(512);
    const int16_t tag = kGameTipTag;
    std::memcpy(block.data(), &tag, sizeof tag);
    CBinaryStream stream(false);
    stream.Attach(block.data() + 2, block.size() - 2, CBinaryStream::MODE_WRITE);
    stream.WriteValue(int32_t{0});
    stream.WriteValue(int32_t{type});
    stream.WriteString(text.c_str());
    m_frame->OnData(0, block.data(), static_cast<int>(stream.Written() + 2));
}

extern "C" {

int32_t GameModuleVersion()
{
    return kGameModuleVersion;
}

IGameWnd* CreateGameWnd(CWnd* tablewindow, IGameFrame* frame)
{
    return new CSampleGame(tablewindow, frame);
}

void DestroyGameWnd(IGameWnd* wnd)
{
    delete wnd;
}
}
