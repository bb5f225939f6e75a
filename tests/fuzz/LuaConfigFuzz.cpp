// Configuration files in Lua: running a chunk in the restricted state, then reading it back.
#include "FuzzFolder.h"
#include "foundation/config/LuaConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLuaConfig config;
    config.SetInstructionBudget(200000);  // enough for any real file, short per input
    config.LoadFile(WriteFuzzFile("input.dat", data, size));
    int32_t value = 0;
    std::string text;
    config.GetInt("config.areaid", &value);
    config.GetString("config.hall.title", &text);
    config.LoadTable("config");
    EmptyFuzzFolder();
    return 0;
}
