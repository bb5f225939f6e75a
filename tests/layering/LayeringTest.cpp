// The layering rule: the tree keeps it, and the checker finds an include that breaks it.
#include "IncludeLayers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/testkit/TempProgramFolder.h"

namespace {

TEST(Layering, TheTreeIncludesOnlyDownwardAndNeverAcrossPrograms)
{
    std::string report;
    for (const IncludeViolation& violation : FindIncludeViolations(HALL_SOURCE_DIR))
        report += FormatViolation(violation) + "\n";
    EXPECT_EQ(report, "");
}

struct PlantedInclude {
    const char* name;
    const char* file;
    const char* line;
    bool refused;
};

PlantedInclude Refused(const char* name, const char* file, const char* line)
{
    return {name, file, line, true};
}

PlantedInclude Kept(const char* name, const char* file, const char* line)
{
    return {name, file, line, false};
}

class PlantedIncludeTest : public testing::TestWithParam<PlantedInclude> {};

TEST_P(PlantedIncludeTest, IsFoundWithItsFileAndLine)
{
    const PlantedInclude& planted = GetParam();
    TempProgramFolder tree;
    tree.WriteFile("platform/win/Wnd.h", "#pragma once\n");
    tree.WriteFile("lobby/main/MainDlg.h", "#pragma once\n");
    tree.WriteFile("common/pipe/PipePort.h", "#pragma once\n");
    tree.WriteFile(planted.file, std::string("// a file\n#pragma once\n") + planted.line + "\n");

    const std::vector<IncludeViolation> found = FindIncludeViolations(tree.Path());
    if (!planted.refused) {
        EXPECT_TRUE(found.empty()) << FormatViolation(found.front());
        return;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, planted.file);
    EXPECT_EQ(found[0].line, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedIncludeTest, testing::Values(
    Refused("FoundationOnTheWindowLayer", "foundation/util/Image.h",
            "#include \"platform/win/Wnd.h\""),
    Refused("FoundationOnQt", "foundation/base/Text.cpp",
            "#include <QString>"),
    Refused("PlatformOnControls", "platform/kit/Kit.cpp",
            "#include \"controls/Button.h\""),
    Refused("ControlsOnTheLobby", "controls/Button.cpp",
            "  #  include \"lobby/main/MainDlg.h\""),
    Refused("CommonOnTheLobby", "common/pipe/Pipe.cpp",
            "#include \"lobby/main/MainDlg.h\""),
    Refused("GameClientOnTheLobby", "parvio/Client.cpp",
            "#include \"lobby/main/MainDlg.h\""),
    Refused("UpdaterOnTheGameClient", "updater/Task.cpp",
            "#include \"parvio/Client.h\""),
    Refused("LobbyOnTheUpdater", "lobby/main/Bridge.cpp",
            "#include \"updater/Task.h\""),
    Refused("ModuleHeaderOnCommon", "modules/include/GameModule.h",
            "#include \"common/pipe/PipePort.h\""),
    Refused("ModuleOnAnotherModule", "modules/samplegame/Game.cpp",
            "#include \"modules/lexguard/Words.h\""),
    // a relative include is looked up beside its file first
    Refused("RelativePathUpAndAcross", "common/pipe/Relative.cpp",
            "#include \"../../lobby/main/MainDlg.h\""),
    Kept("RelativeBeside", "common/pipe/Beside.cpp",
         "#include \"PipePort.h\""),
    Kept("LobbyOnCommon", "lobby/main/Pages.cpp",
         "#include \"common/pipe/PipePort.h\""),
    Kept("GameClientOnTheModuleHeader", "parvio/Host.cpp",
         "#include \"modules/include/GameModule.h\""),
    Kept("PlatformOnQt", "platform/win/Dc.cpp",
         "#include <QImage>"),
    Kept("TestsUnchecked", "tests/lobby/Test.cpp",
         "#include \"updater/Task.h\"")),
    [](const testing::TestParamInfo<PlantedInclude>& info) { return std::string(info.param.name); });

}  // namespace
