// The room settings dialog: the signed-in player's table options for the room's game, and the public address.
#pragma once

// UI thread only, except the address lookup: one worker thread per opening fetches the page
// named by "config.ipquery.page" (bounded in time and size) into memory and posts its answer to
// the window; an answer that comes after the window is gone is dropped, and the dialog stops
// and joins the worker before it goes away. The room owns the dialog (made the first time the
// room's option button is used) and reads the options after WM_USER+2174. Its window goes when
// it closes (OK, Cancel, the close box), so each opening creates it again with the options the
// room handed over: a change that was cancelled is never shown or read back later.

#include <memory>

#include "controls/ButtonBar.h"
#include "controls/ButtonClickSink.h"
#include "controls/NumberEdit.h"
#include "controls/SkinDialog.h"
#include "foundation/util/RoomPlayer.h"

class CRoomIpLookup;

class CDlgRoomOption : public CSkinDialog, public IButtonClickSink {
public:
    enum { IDD = 173 };
    // The controls the dialog reads and writes.
    enum ControlId {
        kMembersOnly = 1045,
        kNoUnwelcome = 1046,
        kPassword = 148,
        kPasswordLabel = 1107,
        kMemberGroup = 1106,
        kInviteAll = 1042,
        kInviteNone = 1043,
        kInviteFollowed = 1044,
        kLimitDelay = 1047,
        kLimitMinCoin = 1048,
        kLimitMaxCoin = 1049,
        kLimitMinScore = 1051,
        kLimitMaxScore = 1052,
        kRefuseSameIp = 1053,
        kFollowedExempt = 1050,
        kMaxDelay = 150,
        kMyIp = 1105,
    };
    static constexpr UINT kPasswordLimit = 21;

    CDlgRoomOption(const TableOption& options, CWnd* parent);
    ~CDlgRoomOption() override;

    // The room hands over a fresh copy before each opening.
    void SetOptions(const TableOption& options) { m_options = options; }
    const TableOption& GetOptions() const { return m_options; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnButtonClick(int id) override;
    void DrawContent(COffscreenDC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PlaceControls();
    void FillControls();
    void ReadControls();
    void OnLimitCheck(int checkId);
    void StartIpLookup();
    void Close(int result);

    TableOption m_options;
    CNumberEdit m_limitEdits[5];  // 150 to 154, in the order of their check boxes
    std::unique_ptr<IButtonBar> m_closeBar;
    std::unique_ptr<CRoomIpLookup> m_ipLookup;
};
