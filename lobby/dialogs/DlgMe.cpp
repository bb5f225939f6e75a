// The user centre ("个人中心"): a modeless skinned window with four tabbed pages of account settings.
#include "DlgMe.h"

#include "foundation/util/LocalPlayer.h"

namespace {

// Holds the four account pages in one tabbed window and gives them a common message box.
// OnInitDialog creates the pages and adds them in the order of the Tab values, which OnPageChanged
// then uses as indexes when it swaps the visible page. Choosing the identity tab also asks the
// lobby for the player's identity record. The close button hides the window after the pages have
// been reset, so the same pages serve the next opening.
constexpr int32_t kIdentityRequest = 8;

}  // namespace

// The pages fill the content area below the strip.
CDlgMe::CDlgMe(MeDialogBridges bridges, CWnd* parent)
    : CTabbedSkinDialog(IDD, parent, "个人中心", 450, 400, 0), m_bridges(std::move(bridges))
{}

CDlgMe::~CDlgMe()
{
    DestroyWindow();
}

BOOL CDlgMe::OnInitDialog()
{
    if (!OpenFrame())
        return FALSE;
    // The box is created before the pages, which are handed its pointer.
    m_messageDlg->Create(this);
    CreateTabs();
    m_page1.Create(this, m_bridges.personalInfo, m_messageDlg.get());
    m_page2.Create(this, m_bridges.identity, m_messageDlg.get());
    m_page3.Create(this, m_bridges.password, m_messageDlg.get());
    m_page4.Create(this, m_bridges.personalInfo, m_messageDlg.get());
    // Kept as CWnd* because OnPageChanged casts the key back to exactly that type; the pages have
    // several bases, so the pointer types are not interchangeable.
    CWnd* pages[] = {&m_page1, &m_page2, &m_page3, &m_page4};
    const char* titles[] = {"游戏信息", "身份信息", "修改密码", "个性设置"};
    for (int i = 0; i < 4; ++i) {
        pages[i]->MoveWindow(&m_pageRect);
        m_tabs.AddPage(titles[i], pages[i], -1, false, false, 0);
    }
    m_tabs.SetCurSel(kGameInfoTab, true);
    m_tabs.ShowWindow(SW_SHOW);
    return TRUE;
}

void CDlgMe::SelectPage(int templateId)
{
    switch (templateId) {
    case CDlgMePage1::IDD:
        m_tabs.SetCurSel(kGameInfoTab, true);
        break;
    case CDlgMePage2::IDD:
        m_tabs.SetCurSel(kPasswordTab, true);
        break;
    case CDlgMePage3::IDD:
        m_tabs.SetCurSel(kSettingsTab, true);
        break;
    default:
        break;
    }
}

void CDlgMe::OnPageChanged(PageItem* selected, PageItem* previous)
{
    if (!selected)
        return;
    if (selected->index != kGameInfoTab)
        m_page1.GetAvatarChooser().Close();  // the next "修改" builds a new one
    if (selected->index == kIdentityTab)
        RequestIdentity();
    auto* page = static_cast<CWnd*>(selected->key);
    page->MoveWindow(&m_pageRect);
    page->ShowWindow(SW_SHOW);
    // The box to focus, by tab index; 0 means the page has none. Index 0 gives 1011, the nickname
    // box.
    static const int kFirstBox[] = {1011, 1053, 1056, 0};
    if (CWnd* box = kFirstBox[selected->index] ? page->GetDlgItem(kFirstBox[selected->index]) : nullptr) {
        box->SetFocus();
        // Puts the caret at the start with nothing selected.
        box->SendMessage(EM_SETSEL, 0, 0);
    }
    // The old page is hidden after the new one is shown. Selecting the current tab again must not
    // hide the page just shown.
    if (previous && previous != selected)
        static_cast<CWnd*>(previous->key)->ShowWindow(SW_HIDE);
}

void CDlgMe::RequestIdentity()
{
    if (!m_bridges.sendLobbyRequest)
        return;
    // One copy of the player, so that account, digest and ids in the request belong together.
    const RoomPlayer self = g_localPlayer.GetSelf();
    LobbyRequest request;
    std::memset(&request, 0, sizeof request);
    request.areaid = self.areaid;
    request.numberid = self.numberid;
    CopyField(request.account, self.base.account, 20);
    CopyField(request.pwddigest, self.pwddigest, 32);
    request.type = kIdentityRequest;
    m_bridges.sendLobbyRequest(request);
}

// Closing hides the window; the pages forget what was typed and not taken.
void CDlgMe::OnButtonClick(int id)
{
    if (id != kCloseButton)
        return;
    // The chooser is a window of its own and has to be hidden separately; it is null until a link
    // has built it.
    if (CDlgAvatar* chooser = m_page1.GetAvatarChooser().GetDialog())
        chooser->ShowWindow(SW_HIDE);
    m_page3.ResetFields();
    m_page2.ClearEmptyFields();
    m_page1.ResetFields();
    m_page4.ClearPasswords();
    ShowWindow(SW_HIDE);
}
