// The resources all tree-list windows share: the default fonts and the tree-line pen.
#pragma once

// Made when the first window is created and deleted with the last one (an interlocked count).
// The getters are used on the UI thread only.

class CFont;
class CPen;

void TreeListSharedAcquire();
void TreeListSharedRelease();
CFont* TreeListNormalFont();
CFont* TreeListBoldFont();
CPen* TreeListLinePen();
