// The bank's transfer page ("赠送"): beans given from the bank to another player, whose nickname is
// looked up while the ids are typed (messages 25040 kind 24, 25180, 25181 and 25182).
#pragma once

// A child page of the bank dialog. UI thread only: the lobby core hands the limits and the
// nickname over with the window layer's blocking hand-off (SetTransferLimits, SetRecipientName),
// and every 25181 and 25182 result as WM_USER+4096 carrying the whole record (SendResult).

#include <string>

#include "BankPage.h"
#include "common/protocol/LobbyLinkRecords.h"
#include "common/protocol/LobbyRecords.h"
#include "common/protocol/ResultInfo.h"
#include "platform/win/Font.h"

class ITransferSink;
class ILobbyRequestSink;

class CDlgBankPage5 : public CBankPage {
public:
    enum { IDD = 119 };
    enum ControlId { kRecipient = 1104, kRepeat = 1032, kAmount = 1033, kPassword = 1034, kCapital = 1122 };
    enum { kLookupTimer = 999, kLookupDelay = 5000 };

    CDlgBankPage5(ITransferSink* transferSink, ILobbyRequestSink* requestSink);

    void SetTransferLimits(const TransferLimits* record);
    // The nickname of a lookup answer, shown only while both boxes still hold its id: an answer
    // to an id typed before must not name the player of the id typed now.
    void SetRecipientName(const LobbyRequest25182* record);
    // WM_USER+4096 with the record; the handler's answer unchanged.
    LRESULT SendResult(const ResultInfo* record);
    void ClearFields();
    void OnPageShown() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Focus to the control the box named; OK is enabled again by the answer, not here.
    void OnMessageResult(int result, int userValue) override;

    const std::string& GetRecipientLine() const { return m_recipientLine; }
    const LobbyRequest25181& GetRequest() const { return m_request; }
    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    int32_t GetReserve() const { return m_reserve; }

private:
    void OnOk() override;
    LRESULT OnResultMessage(WPARAM wParam, LPARAM lParam) override;
    void OnEditChanged(int id) override;
    void PaintFace(CDC* dc) override;
    void OnRecipientChanged();
    void OnLookupTimer();
    void SetRecipientLine(const char* text);
    void ShowTransferResult(const ResultInfo& result);

    ITransferSink* m_transferSink;
    ILobbyRequestSink* m_requestSink;
    int32_t m_reserve = 0;
    int32_t m_maximum = 0;
    int32_t m_minimum = 0;
    std::string m_recipientLine = "数字ID不匹配或者无效...";
    CFont m_font;
    CRect m_lineRect{157, 80, 317, 103};
    LobbyRequest25181 m_request;
};
