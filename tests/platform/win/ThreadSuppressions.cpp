// Keeps the thread checker's reports to the window layer's own code.

// Qt's image conversions split large images over Qt's own thread pool, handed over through Qt's
// semaphores; Qt is not built for the thread checker, which then blames the window that frees
// the image later. The windows run on the UI thread only, so nothing of theirs is hidden.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Gui.so.6\n";
}
