// A game's files in a fixture program folder of the game client: configuration, skin, module.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/testkit/TempProgramFolder.h"
#include "platform/art/BmpFile.h"

// The border pieces: left edge b1 4 wide, right edge b3 6 wide, top edge a2 20 high, bottom-left
// corner c1 8 high, bottom edge c2 5 high.
struct GameInstall {
    // The settings dialog's three check boxes, ticked from moduleset.ini's [config].
    static constexpr const char* kSettings = "sound#s#0,0,10,10#LEFT#0,0,0#a,12,0'music#m#0,0,10,10#LEFT#0,0,0#a,12,0'"
                                             "allowkibitzer#k#0,0,10,10#LEFT#0,0,0#a,12,0";

    std::string name = "RECG";
    std::string dlgsize = "800,600";
    std::string extraConfig;  // more Lua lines
    std::string module;  // a built module to copy in as <name>/<name>.so; empty: none
    bool skin = true;

    // Writes the files below the program folder; the module path is returned.
    void WriteTo(const TempProgramFolder& folder) const
    {
        folder.WriteFile(name + "/config.ini",
                         "config = { loglevel = 0 }\nresource = { respath = 'skin', dlgsize = '" + dlgsize +
                             "', set = { text = \"" + kSettings + "\" } }\n" + extraConfig);
        folder.WriteFile(name + "/moduleset.ini", "[config]\nsound=1\nmusic=1\nallowkibitzer=1\n");
        if (skin) {
            const struct {
                const char* piece;
                int width;
                int height;
            } pieces[] = {{"a1", 8, 20}, {"a2", 10, 20}, {"a3", 8, 20}, {"b1", 4, 10},   {"b3", 6, 10},
                          {"c1", 8, 8},  {"c2", 10, 5},  {"c3", 8, 8},  {"bg_m", 16, 16}};
            folder.WriteFile(name + "/skin/.keep", "");
            for (const auto& p : pieces)
                WriteBmp24(folder.Path() + name + "/skin/" + p.piece + ".bmp", p.width, p.height,
                           std::vector<uint32_t>(static_cast<size_t>(p.width * p.height), 0x00336699));
        }
        if (!module.empty())
            std::filesystem::copy_file(module, folder.Path() + name + "/" + name + ".so",
                                       std::filesystem::copy_options::overwrite_existing);
    }
};
