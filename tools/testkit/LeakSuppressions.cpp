// Leaks of system libraries that the leak checker must not blame on the window-layer tests.
// fontconfig loses two blocks of the configuration it parses on its first use; their recorded stack
// has only an unnamed fontconfig frame (tests/support/lsan.supp).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
