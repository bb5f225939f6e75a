// Leaks of system libraries that the leak checker must not blame on the window-layer tests.
// fontconfig keeps its caches for the life of the process; Qt's font database holds them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
