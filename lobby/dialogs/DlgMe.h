// The user centre ("个人中心"): a modeless skinned window with four tabbed pages of account settings.
#pragma once

// Built once by the main window and kept; closing only hides it. UI thread only: the lobby core
// hands the pages their results as WM_USER+4096 and the identity record and page 4's results as
// window messages of their own (DialogMessage).

#include <functional>

#include "DlgMePage1.h"
#include "DlgMePage2.h"
#include "DlgMePage3.h"
#include "DlgMePage4.h"
#include "ServiceRecords.h"
#include "TabbedSkinDialog.h"

// What the user centre needs of the main window: the bridges its pages send through, and the
// lobby link for the identity request (which sends only while the lobby client exists).
struct MeDialogBridges {
    IPersonalInfoSink* personalInfo = nullptr;
    IIdentitySink* identity = nullptr;
    IPasswordSink* password = nullptr;
    std::function<void(const LobbyRequest&)> sendLobbyRequest;
};

class CDlgMe : public CTabbedSkinDialog {
public:
    enum { IDD = 142 };
    enum Tab { kGameInfoTab = 0, kIdentityTab = 1, kPasswordTab = 2, kSettingsTab = 3 };

    explicit CDlgMe(MeDialogBridges bridges, CWnd* parent = nullptr);
    ~CDlgMe() override;

    // A page template id: 176 the game information, 177 the password, 178 the settings tab;
    // any other id changes nothing.
    void SelectPage(int templateId);

    BOOL OnInitDialog() override;
    void OnButtonClick(int id) override;
    void OnPageChanged(PageItem* selected, PageItem* previous) override;

    CDlgMePage1& GetPage1() { return m_page1; }
    CDlgMePage2& GetPage2() { return m_page2; }
    CDlgMePage3& GetPage3() { return m_page3; }
    CDlgMePage4& GetPage4() { return m_page4; }

private:
    void RequestIdentity();

    MeDialogBridges m_bridges;
    CDlgMePage1 m_page1;
    CDlgMePage2 m_page2;
    CDlgMePage3 m_page3;
    CDlgMePage4 m_page4;
};
