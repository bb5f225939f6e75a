// The sample game module: two players, noughts and crosses, moves through the table's link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "BoardWnd.h"
#include "modules/include/GameModule.h"

// Called by the host on the UI thread; it calls the frame back on the same thread.
class CSampleGame : public IGameWnd {
public:
    CSampleGame(CWnd* table, IGameFrame* frame) : m_table(table), m_frame(frame) {}

    void Init(int matchid, int playmode, const char* gamename) override;
    void OnGameData(const void* data, int len) override;
    void Close() override;
    void MoveWindow(int x, int y, int cx, int cy) override;
    void OnMatchInit(gamemodule::MatchInit) override {}
    void OnSignUpNum(int) override {}
    void OnMatchStart() override {}
    void OnMatchStep(const char*, const char*, const char*, const char*, const char*) override {}
    void OnChatMsg(int channel, const char* text) override;
    void OnNotify(int, const char*, int) override {}
    void OnActivate(UINT, CWnd*, BOOL) override {}

private:
    void OnSeat(int seat);
    void OnBoard(int cell, int seat, int next);
    void OnEnd(int result, int how);
    void OnLeft();
    void OnButton();
    void AskToResign();
    // The resign button says 认输 again, and the status what it said before the question.
    void StopAskingToResign();
    void Send(uint8_t kind, uint8_t value);
    void SendMove(int cell);
    void ShowTip(int type, const std::string& text);

    CWnd* m_table;
    IGameFrame* m_frame;
    std::unique_ptr<CBoardWnd> m_board;
    std::string m_gamename;
    int m_seat = -1;
    bool m_playing = false;  // a round runs
    bool m_matchMode = false;  // the table of a match (play mode 0), not of a room
    bool m_confirmingResign = false;  // the button asks to confirm resigning the round
    std::string m_statusBeforeQuestion;
};
