// The avatar chooser as the registration form and the user centre open it: built once, beside its opener.
#pragma once

// UI thread only. The chooser's grids report a pick here (user value 1 a client head picture, 0 a
// lobby figure, and the cell's index), and it goes on to the opener as IAvatarPickSink's (kind,
// number). The opener closes the chooser before its own window goes.

#include <memory>

#include "AvatarPickSink.h"
#include "controls/ListCtrlEx.h"
#include "lobby/rooms/dialogs/DlgAvatar.h"

class CAvatarChooser : public IListCtrlExSink {
public:
    explicit CAvatarChooser(IAvatarPickSink* sink);
    ~CAvatarChooser() override;

    // Builds the chooser on first use (the head picture and figure numbers it preselects, owned by
    // the owner's window), selects the tab (0 head pictures, 1 figures) and shows it. True when
    // this call built it.
    bool Open(CWnd* owner, int headPicture, int figure, int tab);
    // The opener on the left in its own size and the chooser on its right, centred as a pair on
    // the screen; the chooser takes the opener's width and height, or keeps its own (ownSize),
    // which an opener smaller than the chooser would cut.
    void PlaceBeside(CWnd* opener, bool ownSize = false);
    void Close();

    CDlgAvatar* GetDialog() const { return m_dialog.get(); }

    void OnCellSelected(int userValue, int index) override;

private:
    IAvatarPickSink* m_sink;
    std::unique_ptr<CDlgAvatar> m_dialog;
};
