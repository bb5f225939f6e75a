// INI files: reading and the lookups after it.
#include "FuzzFolder.h"
#include "foundation/config/IniReader.h"

// Writes the input to the scratch folder, parses it from there and, if that succeeds, looks up two
// keys in each section before emptying the folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIniReader reader(WriteFuzzFile("input.ini", data, size));
    if (reader.ReadFile()) {
        for (const std::string& section : reader.SectionNames()) {
            reader.GetValue(section, "version", "");
            reader.GetValueInt(section, "size", 0);
        }
    }
    EmptyFuzzFolder();
    return 0;
}
