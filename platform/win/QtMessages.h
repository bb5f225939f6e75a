// Qt's own messages (its warnings, a page's console errors) through the bounded diagnostics.
#pragma once

// From now on Qt's messages go, formatted as Qt's default handler formats them, to standard error
// through Diagnose (a fatal one through DiagnoseEnd). Call first in main, before the application
// object, whose making may already warn.
void RouteQtMessages();
