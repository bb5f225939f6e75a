// A bar's button kept inside a skinned dialog's content area: a skin whose bottom band is taller
// than the margin a button keeps from the frame's bottom would otherwise draw the band over it.
#pragma once

#include "controls/ButtonBarImpl.h"
#include "controls/SkinDialog.h"

// Moves the button up, when it reaches below the content area, so that it ends at the content's
// bottom; a button inside the area stays where it is.
inline void KeepButtonInContent(CSkinDialog* dialog, IButtonBar* bar, int id)
{
    CBarButton* button = bar ? static_cast<CButtonBar*>(bar)->Find(id) : nullptr;
    if (!button)
        return;
    CRect place;
    button->GetWindowRect(&place);
    dialog->ScreenToClient(&place);
    const int bottom = dialog->GetContentRect().bottom;
    if (place.bottom > bottom)
        bar->MoveButton(id, place.left, bottom - place.Height());
}
