// The avatar chooser as the registration form and the user centre open it: built once, beside its opener.
#include "AvatarChooser.h"

#include "platform/win/Screen.h"

CAvatarChooser::CAvatarChooser(IAvatarPickSink* sink) : m_sink(sink) {}

CAvatarChooser::~CAvatarChooser() = default;

bool CAvatarChooser::Open(CWnd* owner, int headPicture, int figure, int tab)
{
    const bool build = !m_dialog;
    if (build) {
        m_dialog = std::make_unique<CDlgAvatar>(headPicture, figure, this, owner);
        if (!m_dialog->Create(CDlgAvatar::IDD, owner)) {
            m_dialog.reset();
            return false;
        }
    }
    m_dialog->SelectPage(tab);
    m_dialog->ShowWindow(SW_SHOW);
    return build;
}

void CAvatarChooser::PlaceBeside(CWnd* opener)
{
    if (!m_dialog || !m_dialog->GetSafeHwnd() || !opener)
        return;
    CRect place;
    opener->GetWindowRect(&place);
    const int width = place.Width(), height = place.Height();
    const int left = (GetSystemMetrics(SM_CXSCREEN) - 2 * width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    opener->MoveWindow(left, top, width, height);
    m_dialog->MoveWindow(left + width, top, width, height);
}

void CAvatarChooser::Close()
{
    m_dialog.reset();
}

void CAvatarChooser::OnCellSelected(int userValue, int index)
{
    if (m_sink)
        m_sink->OnAvatarPicked(userValue, index);
}
