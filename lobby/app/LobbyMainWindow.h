// The main window the lobby runs modally.
#pragma once

#include "lobby/app/StandInMainDlg.h"

using CLobbyMainWindow = CStandInMainDlg;
