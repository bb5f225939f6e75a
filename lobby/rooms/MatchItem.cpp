// One game-list entry (a room or a match): its configured settings and its live state.
#include "MatchItem.h"

#include <cstring>

void MatchInfo::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

MatchItem::MatchItem()
{
    info.Clear();
    std::memset(static_cast<void*>(&liveStatus), 0, sizeof liveStatus);
}

int MatchItem::GetIconIndex() const
{
    if (liveStatus.status == 3 || liveStatus.status == 4)
        return 7;
    switch (info.type) {
    case 1:
    case 2:
    case 10:
        if (liveStatus.status == 2)
            return 6;
        return signedUp ? 3 : 1;
    case 3:
    case 4:
    case 5:
        return signedUp ? 6 : 2;
    default:
        return -1;
    }
}
