// The rounded outline of the table window's translucent pop-ups.
#include "PopupRegion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/win/Rgn.h"
#include "platform/win/Wnd.h"

void SetRoundRegion(CWnd* wnd, int ellipseWidth, int ellipseHeight)
{
    CRect client;
    wnd->GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    const double rx = ellipseWidth / 2.0;
    const double ry = ellipseHeight / 2.0;
    std::vector<RECT> rows;
    for (int y = 0; y < height; ++y) {
        // The distance of the row's middle from the corner ellipse's centre line, at the top or bottom.
        const double fromEdge = std::min(y, height - 1 - y) + 0.5;
        int inset = 0;
        if (fromEdge < ry && ry > 0) {
            const double dy = (ry - fromEdge) / ry;
            inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy))));
        }
        if (width - 2 * inset > 0)
            rows.push_back(CRect(inset, y, width - inset, y + 1));
    }
    CRgn region;
    region.CreateFromRects(rows);
    wnd->SetWindowRgn(static_cast<HRGN>(region.Detach()), FALSE);
}
