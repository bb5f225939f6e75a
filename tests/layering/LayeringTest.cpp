// The layering rule: the tree keeps it, and the checker finds an include that breaks it.
#include "IncludeLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tools/testkit/TempProgramFolder.h"

namespace {

TEST(Layering, TheTreeIncludesOnlyDownwardAndNeverAcrossPrograms)
{
    std::string report;
    for (const IncludeViolation& violation : FindIncludeViolations(HALL_SOURCE_DIR, HALL_QT_INCLUDE_DIR))
        report += FormatViolation(violation) + "\n";
    EXPECT_EQ(report, "");
}

struct PlantedInclude {
    const char* name;
    const char* file;
    const char* line;
    bool refused;
    const char* otherFile = nullptr;  // a second planted file, for a cycle
    const char* otherLine = nullptr;
};

PlantedInclude Refused(const char* name, const char* file, const char* line)
{
    return {name, file, line, true};
}

PlantedInclude Kept(const char* name, const char* file, const char* line)
{
    return {name, file, line, false};
}

// Two files whose includes close a cycle of folders: both lines are reported.
PlantedInclude Cycle(const char* name, const char* file, const char* line, const char* otherFile, const char* otherLine)
{
    return {name, file, line, true, otherFile, otherLine};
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
    if (planted.otherFile)
        tree.WriteFile(planted.otherFile, std::string("// a file\n#pragma once\n") + planted.otherLine + "\n");

    const std::vector<IncludeViolation> found = FindIncludeViolations(tree.Path(), HALL_QT_INCLUDE_DIR);
    if (!planted.refused) {
        EXPECT_TRUE(found.empty()) << FormatViolation(found.front());
        return;
    }
    std::vector<std::string> expected = {std::string(planted.file) + ":3"};
    if (planted.otherFile)
        expected.push_back(std::string(planted.otherFile) + ":3");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> places;
    for (const IncludeViolation& violation : found)
        places.push_back(violation.file + ":" + std::to_string(violation.line));
    EXPECT_EQ(places, expected);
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
    Refused("ProjectHeaderInAngleBrackets", "common/pipe/Angle.cpp",
            "#include <lobby/main/MainDlg.h>"),
    Refused("LowerCaseQtHeader", "foundation/base/Lower.cpp",
            "#include <qglobal.h>"),
    Refused("QtHeaderThroughItsFolders", "foundation/base/Prefixed.cpp",
            "#include <qt6/QtCore/qstring.h>"),
    Refused("QtHeaderThroughItsModule", "foundation/base/Module.cpp",
            "#include <QtCore/QString>"),
    Refused("IncludeThroughAMacro", "platform/win/Macro.cpp",
            "#include HALL_SOME_HEADER"),
    Refused("HppFile", "foundation/util/Image.hpp",
            "#include \"platform/win/Wnd.h\""),
    Refused("InlFile", "controls/Button.inl",
            "#include \"lobby/main/MainDlg.h\""),
    Refused("IppFile", "common/pipe/Pipe.ipp",
            "#include \"lobby/main/MainDlg.h\""),
    Cycle("LobbyFoldersIncludingEachOther", "lobby/main/Pages.cpp", "#include \"lobby/dialogs/Bank.h\"",
          "lobby/dialogs/Bank.h", "#include \"lobby/main/MainDlg.h\""),
    Refused("ToolsOnTests", "tools/devhall/Hall.cpp",
            "#include \"tests/support/LobbyInstall.h\""),
    Refused("BenchOnTests", "bench/lobby/Start.cpp",
            "#include \"tests/support/LobbyInstall.h\""),
    Refused("TestsOnBench", "tests/lobby/Start.cpp",
            "#include \"bench/Interleaved.h\""),
    Refused("ProductOnTools", "lobby/main/Skin.cpp",
            "#include \"tools/skingen/DefaultSkin.h\""),
    Kept("CommentedOut", "common/pipe/Commented.cpp",
         "// #include \"lobby/main/MainDlg.h\""),
    Kept("InsideABlockComment", "common/pipe/Block.cpp",
         "/*\n#include \"lobby/main/MainDlg.h\"\n*/"),
    Kept("InsideARawString", "tests/tools/Planted.cpp",
         "const char* text = R\"(\n#include \"bench/Interleaved.h\"\n)\";"),
    Kept("SystemHeaderInFoundation", "foundation/base/Queue.cpp",
         "#include <queue>"),
    Kept("LobbyFolderDownward", "lobby/main/Down.cpp",
         "#include \"lobby/dialogs/Bank.h\""),
    Kept("TestsOnTools", "tests/lobby/Skin.cpp",
         "#include \"tools/skingen/DefaultSkin.h\""),
    Kept("TestsUnchecked", "tests/lobby/Test.cpp",
         "#include \"updater/Task.h\"")),
    [](const testing::TestParamInfo<PlantedInclude>& info) { return std::string(info.param.name); });

}  // namespace
