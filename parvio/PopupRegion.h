// The rounded outline of the table window's translucent pop-ups.
#pragma once

class CWnd;

// Sets the window's region to its client rectangle with corners rounded by an ellipse of the
// given width and height. It does not redraw: the pop-ups set it while they paint, and a redraw
// there would paint again without end. UI thread only.
void SetRoundRegion(CWnd* wnd, int ellipseWidth, int ellipseHeight);
