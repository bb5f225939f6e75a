// A shared library the installer tests replace while another process has it loaded.
#include <cstdint>

// Large enough that most of its pages are read only after the file was replaced.
static const uint8_t kPayload[4 * 1024 * 1024] = {MODULE_VERSION};

extern "C" int ModuleVersion()
{
    return MODULE_VERSION;
}

// Reads one byte of every page, so pages not yet loaded are brought in from the file.
extern "C" int TouchPayload()
{
    int sum = 0;
    for (uint32_t i = 0; i < sizeof(kPayload); i += 4096)
        sum += *static_cast<const volatile uint8_t*>(&kPayload[i]);
    return sum;
}
