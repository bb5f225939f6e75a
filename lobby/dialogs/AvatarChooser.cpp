// The avatar chooser as the registration form and the user centre open it: built once, beside its opener.
#include "AvatarChooser.h"

#include "platform/win/Screen.h"

#include <algorithm>

// Keeps one chooser dialog between openings and relays its picks to the opener's sink. Open
// creates the window on first use, the only time the head picture and figure numbers count; later
// calls just select a tab and show it. PlaceBeside does nothing until that window exists, and
// after Close the next Open builds afresh.
CAvatarChooser::CAvatarChooser(IAvatarPickSink* sink) : m_sink(sink) {}

CAvatarChooser::~CAvatarChooser() = default;

bool CAvatarChooser::Open(CWnd* owner, int headPicture, int figure, int tab)
{
    const bool build = !m_dialog;
    if (build) {
        m_dialog = std::make_unique<CDlgAvatar>(headPicture, figure, this, owner);
        if (!m_dialog->Create(CDlgAvatar::IDD, owner)) {
            // A dialog left here after a failed Create would pass for built at the next Open.
            m_dialog.reset();
            return false;
        }
    }
    m_dialog->SelectPage(tab);
    m_dialog->ShowWindow(SW_SHOW);
    return build;
}

void CAvatarChooser::PlaceBeside(CWnd* opener, bool ownSize)
{
    if (!m_dialog || !m_dialog->GetSafeHwnd() || !opener)
        return;
    CRect place, chooser;
    opener->GetWindowRect(&place);
    m_dialog->GetWindowRect(&chooser);
    const int width = place.Width(), height = place.Height();
    const CSize size = ownSize ? chooser.Size() : place.Size();
    // On a screen 1920 wide, an opener of 400 and a chooser of 500 give left 510, with the chooser
    // starting at 910.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width - size.cx) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - std::max(height, static_cast<int>(size.cy))) / 2;
    opener->MoveWindow(left, top, width, height);
    m_dialog->MoveWindow(left + width, top, size.cx, size.cy);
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
