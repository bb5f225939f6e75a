// Update lists: the update manifest's XML, and update-server addresses put in order.
#include "common/update/ServerAddressList.h"
#include "common/update/UpdateManifest.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    for (int32_t ignoreCase : {0, 1}) {
        CUpdateManifest manifest;
        manifest.SetIgnoreCase(ignoreCase);
        manifest.Load(text, size);
        manifest.Find("lobby");
    }
    // The same bytes as a list of server addresses, one a line.
    std::vector<UpdateServerEntry> entries;
    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || text[i] == '\n') {
            entries.push_back({"", line, static_cast<int32_t>(line.size() % 3), 0});
            line.clear();
        } else {
            line += text[i];
        }
    }
    CServerAddressList list(entries, 1, 7);
    while (!list.PopNext().empty()) {}
    return 0;
}
