// The main window's tooltips: the texts of its buttons.
#include "MainDlg.h"

// The tooltips are set up once the window layer's tooltip control is in place.
void CMainDlg::InitTooltips() {}
