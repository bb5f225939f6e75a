// Keeps the thread checker's reports to this program's own code.

// Qt's raster painter splits large blits over a private thread pool; Qt is not built for the
// thread checker, which then reports those internal hand-offs. The controls run on the UI
// thread only, so nothing of theirs is hidden by this.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Gui.so.6\nrace:libQt6Core.so.6\n";
}
