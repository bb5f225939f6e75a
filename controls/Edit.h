// The edit window now lives in the window layer; this name stays for the controls that include it.
#pragma once

#include "platform/win/Edit.h"
