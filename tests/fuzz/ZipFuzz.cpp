// Zip archives: listing, extraction below a folder, and the update manifest's archive.
#include "FuzzFolder.h"
#include "foundation/util/ZipReader.h"
#include "common/update/UpdateManifest.h"

// Runs one archive, written to disk first, through the entry listing, extraction with the last
// flag both ways, and manifest loading.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string archive = WriteFuzzFile("input.zip", data, size);
    {
        CZipReader reader(archive);
        if (reader.IsOpen()) {
            reader.GetGlobalInfo();
            ZipEntryInfo info;
            for (bool more = reader.GoToFirstFile(); more; more = reader.GoToNextFile())
                reader.GetCurrentFileInfo(&info);
        }
    }
    // Each pass gets its own folder, so files left by the first cannot affect the second.
    UnzipToFolder(archive, FuzzFolder() + "out", false);
    UnzipToFolder(archive, FuzzFolder() + "flat", true);
    CUpdateManifest manifest;
    manifest.LoadZip(archive);
    EmptyFuzzFolder();
    return 0;
}
