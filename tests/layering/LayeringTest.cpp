// The layering rule: the tree and its build keep it, and the checks find each shape of a break.
#include "BuildLayers.h"
#include "IncludeLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "tools/testkit/TempProgramFolder.h"

namespace {

// Four tests share one pattern: run a check, gather its violations into text or places, and
// compare. Two run it on the real tree and its build, where an empty report is the pass. The other
// two are parameterized by tables of planted breaks and kept shapes, which prove that the checks
// do find something. Each include case writes a small tree of its own and expects exactly one
// place or none. The build cases share one planted tree, configured and built on first use, and
// pick out their reports by target name.
TEST(Layering, TheTreeIncludesOnlyDownwardAndNeverAcrossPrograms)
{
    // The violations are joined into one string and compared with an empty one, so a failure
    // prints all of them at once instead of stopping at the first.
    std::string report;
    for (const IncludeViolation& violation : FindIncludeViolations(HALL_SOURCE_DIR, HALL_QT_INCLUDE_DIR))
        report += FormatViolation(violation) + "\n";
    EXPECT_EQ(report, "");
}

// Gathers the paths of the build this test program came from. They arrive as string macros fixed
// when the test is compiled, so the check looks at that source tree and that build folder,
// whatever the working directory is.
BuildPlaces TheBuild()
{
    BuildPlaces places;
    places.sourceDir = HALL_SOURCE_DIR;
    places.buildDir = HALL_BINARY_DIR;
    places.ninja = HALL_NINJA;
    places.qtInclude = HALL_QT_INCLUDE_DIR;
    // True only when HALL_SANITIZE is an empty string. Wrapping the macro in std::string allows
    // the test for emptiness at run time. The planted tree leaves this field at its default
    // instead.
    places.sharedLinksChecked = std::string(HALL_SANITIZE).empty();
    return places;
}

// Runs the build check on the real build, as the planted cases below run it on theirs. Here the
// file field of a violation holds the name of a target, so the report joins it to the text
// directly and prints no line number.
TEST(Layering, TheBuildUsesOnlyWhatEachTargetsLayerMayUse)
{
    std::string report;
    for (const IncludeViolation& violation : FindBuildViolations(TheBuild()))
        report += violation.file + ": " + violation.text + "\n";
    EXPECT_EQ(report, "");
}

// One row of the include table: a file to plant, the line to put in it and the verdict expected.
// The pointers must outlive the run, because gtest copies the struct and not the text; the rows
// use string literals.
struct PlantedInclude {
    // Becomes the last part of the gtest test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    // The path decides which rule applies. "tests/support/Canvas.h" belongs to the unit
    // tests/support, which may not use platform, while "tests/fixtures/Canvas.h" belongs to
    // tests/fixtures, which may use all but bench. The same include line is therefore refused in
    // the first and kept in the second.
    const char* file;
    // May span several lines, as the block comment and raw string cases do. In a refused case the
    // include has to be on the first of them, since the expected line number is that of the start
    // of this text.
    const char* line;
    // True expects one violation, at the planted line; false expects no violation in the whole
    // tree.
    bool refused;
    std::vector<std::pair<const char*, const char*>> others = {};  // files of the tree the case needs, as written
    bool atTheTop = false;  // the line is the file's first (else its third)
};

// Sets the first four fields; the rest take the defaults in the struct, so no extra files are
// written and the line lands third in its file.
PlantedInclude Refused(const char* name, const char* file, const char* line)
{
    return {name, file, line, true};
}

// The counterpart that guards against a check that refuses too much: the line is legal, or it is
// not an include line at all.
PlantedInclude Kept(const char* name, const char* file, const char* line)
{
    return {name, file, line, false};
}

// A line that is its file's first.
PlantedInclude RefusedAtTheTop(const char* name, const char* file, const char* line)
{
    // The empty braces stand for the extra files; they are needed because the fields are set by
    // position and the flag comes last.
    return {name, file, line, true, {}, true};
}

// A line that closes a cycle of folders with the folders' ordinary edges, which the other files
// make with two lines each: the closing line alone is reported.
PlantedInclude Cycle(const char* name, const char* file, const char* line,
                     std::vector<std::pair<const char*, const char*>> others)
{
    // The planted edge must be the one made by the fewest include lines, or the report would fall
    // on another file. That is why the other files repeat their include: with one line against
    // two, the planted line is the unique minimum.
    return {name, file, line, true, std::move(others)};
}

// Without this overload gtest would print the bytes of the struct, pointers included, when it
// describes a parameter.
void PrintTo(const PlantedInclude& planted, std::ostream* out)
{
    *out << planted.name;
}

// Holds no state: each case builds its tree in the test body, and the base class only supplies
// GetParam().
class PlantedIncludeTest : public testing::TestWithParam<PlantedInclude> {};

TEST_P(PlantedIncludeTest, IsFoundWithItsFileAndLine)
{
    const PlantedInclude& planted = GetParam();
    // A new tree for each case, so that a planted line cannot show up in the report of another or
    // add an edge to its cycle.
    TempProgramFolder tree;
    // These headers exist for the cases that need a real file, such as an include found beside its
    // file or through the link. Other cases name files that are not in their tree, for example
    // "parvio/Client.h" included from updater/Task.cpp, and still expect a refusal, so the path
    // alone has to be enough there.
    for (const char* header :
         {"platform/win/Wnd.h", "platform/kit/Kit.h", "platform/kit/Script.h", "lobby/main/MainDlg.h",
          "lobby/dialogs/Bank.h", "lobby/dialogs/Pay.h", "common/pipe/PipePort.h", "tools/devhall/Hall.h"})
        tree.WriteFile(header, "#pragma once\n");
    // A header reached through a symbolic link in a lower layer.
    tree.WriteFile("controls/Button.h", "#pragma once\n");
    // The link lies in controls but leads to a lobby header. A controls source that includes
    // "controls/Link.h" looks legal by its spelling and must be refused for the file behind it.
    // Path() is joined without a separator, here and below, so the code counts on it to end in
    // one. This overload throws on failure, which fails the case.
    std::filesystem::create_symlink(tree.Path() + "lobby/main/MainDlg.h", tree.Path() + "controls/Link.h");
    // Beyond the common headers, the cycle cases need the files that make the other edges of the
    // loop.
    for (const auto& [other, text] : planted.others)
        tree.WriteFile(other, text);
    // The usual prefix is two lines long, which puts the planted line at 3; without the prefix it
    // is at 1. The byte-order mark case needs the latter, because a mark counts as one only in the
    // first bytes of a file. Changing the prefix means changing the line numbers expected at the
    // end of this test.
    tree.WriteFile(planted.file,
                   std::string(planted.atTheTop ? "" : "// a file\n#pragma once\n") + planted.line + "\n");

    // The whole tree is checked and not just the planted file, so a false report on a common
    // header or an extra file fails the case too.
    const std::vector<IncludeViolation> found = FindIncludeViolations(tree.Path(), HALL_QT_INCLUDE_DIR);
    if (!planted.refused) {
        // Calling front() on an empty vector would be undefined, but gtest evaluates the streamed
        // message only when the expectation fails, and then the vector has an element.
        EXPECT_TRUE(found.empty()) << FormatViolation(found.front());
        return;
    }
    // Reduces each violation to "file:line". The wording of the report is left out of the
    // comparison, so it can change without touching these cases.
    std::vector<std::string> places;
    for (const IncludeViolation& violation : found)
        places.push_back(violation.file + ":" + std::to_string(violation.line));
    // Compares the full list, so a missed line, a second report and a wrong place all fail.
    // UpperCaseCppFile expects {"controls/Button.CPP:3"}, with the case of the name kept, and
    // ByteOrderMarkFirst expects {"controls/Marked.cpp:1"}. In a cycle case the lines of the other
    // files must not appear.
    EXPECT_EQ(places, std::vector<std::string>{std::string(planted.file) + (planted.atTheTop ? ":1" : ":3")});
}

// In PlatformFoldersIncludingEachOther, win includes kit once and kit includes win twice, the
// second time as "../win/Wnd.h". Both spellings have to count for the same edge, so the weakest
// edge is win to kit and Wnd.cpp:3 is reported. InsideARawString sits in a tests file and names a
// bench header, which would be refused as a real include; it passes only because string literals
// are skipped. LobbyFolderDownward has one edge and no way back, hence no cycle. The lambda turns
// the name field into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedIncludeTest,
    testing::Values(
        Refused("FoundationOnTheWindowLayer", "foundation/util/Image.h", "#include \"platform/win/Wnd.h\""),
        Refused("FoundationOnQt", "foundation/base/Text.cpp", "#include <QString>"),
        Refused("PlatformOnControls", "platform/kit/Kit.cpp", "#include \"controls/Button.h\""),
        Refused("ControlsOnTheLobby", "controls/Button.cpp", "  #  include \"lobby/main/MainDlg.h\""),
        Refused("CommonOnTheLobby", "common/pipe/Pipe.cpp", "#include \"lobby/main/MainDlg.h\""),
        Refused("GameClientOnTheLobby", "parvio/Client.cpp", "#include \"lobby/main/MainDlg.h\""),
        Refused("UpdaterOnTheGameClient", "updater/Task.cpp", "#include \"parvio/Client.h\""),
        Refused("LobbyOnTheUpdater", "lobby/main/Bridge.cpp", "#include \"updater/Task.h\""),
        Refused("ModuleHeaderOnCommon", "modules/include/GameModule.h", "#include \"common/pipe/PipePort.h\""),
        Refused("ModuleOnAnotherModule", "modules/samplegame/Game.cpp", "#include \"modules/lexguard/Words.h\""),
        // a relative include is looked up beside its file first
        Refused("RelativePathUpAndAcross", "common/pipe/Relative.cpp", "#include \"../../lobby/main/MainDlg.h\""),
        Kept("RelativeBeside", "common/pipe/Beside.cpp", "#include \"PipePort.h\""),
        Kept("LobbyOnCommon", "lobby/main/Pages.cpp", "#include \"common/pipe/PipePort.h\""),
        Kept("GameClientOnTheModuleHeader", "parvio/Host.cpp", "#include \"modules/include/GameModule.h\""),
        Kept("PlatformOnQt", "platform/win/Dc.cpp", "#include <QImage>"),
        Refused("ProjectHeaderInAngleBrackets", "common/pipe/Angle.cpp", "#include <lobby/main/MainDlg.h>"),
        Refused("LowerCaseQtHeader", "foundation/base/Lower.cpp", "#include <qglobal.h>"),
        Refused("QtHeaderThroughItsFolders", "foundation/base/Prefixed.cpp", "#include <qt6/QtCore/qstring.h>"),
        Refused("QtHeaderThroughItsModule", "foundation/base/Module.cpp", "#include <QtCore/QString>"),
        Refused("IncludeThroughAMacro", "platform/win/Macro.cpp", "#include HALL_SOME_HEADER"),
        Refused("HppFile", "foundation/util/Image.hpp", "#include \"platform/win/Wnd.h\""),
        Refused("InlFile", "controls/Button.inl", "#include \"lobby/main/MainDlg.h\""),
        Refused("IppFile", "common/pipe/Pipe.ipp", "#include \"lobby/main/MainDlg.h\""),
        Cycle("LobbyFoldersIncludingEachOther", "lobby/dialogs/Bank.cpp", "#include \"lobby/main/MainDlg.h\"",
              {{"lobby/main/Pages.cpp", "#include \"lobby/dialogs/Bank.h\"\n#include \"lobby/dialogs/Pay.h\"\n"}}),
        Cycle("PlatformFoldersIncludingEachOther", "platform/win/Wnd.cpp", "#include \"platform/kit/Kit.h\"",
              {{"platform/kit/Kit.cpp", "#include \"platform/win/Wnd.h\"\n#include \"../win/Wnd.h\"\n"}}),
        Cycle("ThreeToolFoldersIncludingEachOther", "tools/hallsim/Sim.cpp", "#include \"tools/devhall/Hall.h\"",
              {{"tools/hallsim/Sim.h", "#pragma once\n"},
               {"tools/devhall/Hall.cpp", "#include \"tools/skingen/Skin.h\"\n#include \"tools/skingen/Skin.h\"\n"},
               {"tools/skingen/Skin.h", "#pragma once\n"},
               {"tools/skingen/Skin.cpp", "#include \"tools/hallsim/Sim.h\"\n#include \"tools/hallsim/Sim.h\"\n"}}),
        Refused("DigraphInclude", "controls/Digraph.cpp", "%:include \"lobby/main/MainDlg.h\""),
        Refused("ImportDirective", "controls/Import.cpp", "#import \"lobby/main/MainDlg.h\""),
        RefusedAtTheTop("ByteOrderMarkFirst", "controls/Marked.cpp", "\xEF\xBB\xBF#include \"lobby/main/MainDlg.h\""),
        Refused("CcFile", "controls/Button.cc", "#include \"lobby/main/MainDlg.h\""),
        Refused("UpperCaseCppFile", "controls/Button.CPP", "#include \"lobby/main/MainDlg.h\""),
        Refused("HeaderThroughASymbolicLink", "controls/Linked.cpp", "#include \"controls/Link.h\""),
        Refused("ModuleOnTheDevelopmentHall", "modules/samplegame/Game.cpp", "#include \"tools/devhall/Hall.h\""),
        Refused("ToolsOnTests", "tools/devhall/Hall.cpp", "#include \"tests/support/LobbyInstall.h\""),
        Refused("BenchOnTests", "bench/lobby/Start.cpp", "#include \"tests/support/LobbyInstall.h\""),
        // A fixture folder's headers follow the rule of its libraries: the programs' classes are
        // driven from the fixture folders above them.
        Refused("TestkitHeaderOnTheLobby", "tools/testkit/Fixture.h", "#include \"lobby/main/MainDlg.h\""),
        Refused("SupportHeaderOnTheWindowLayer", "tests/support/Canvas.h", "#include \"platform/win/Wnd.h\""),
        Refused("SupportHeaderOnAToolFixture", "tests/support/Display.h", "#include \"tools/fixtures/Fixture.h\""),
        Kept("ToolFixtureOnTheLobby", "tools/fixtures/Fixture.h", "#include \"lobby/main/MainDlg.h\""),
        Kept("TestFixtureOnTheWindowLayer", "tests/fixtures/Canvas.h", "#include \"platform/win/Wnd.h\""),
        Refused("ToolFixtureOnTests", "tools/fixtures/Fixture.h", "#include \"tests/support/LobbyInstall.h\""),
        Refused("BenchOnATestFixture", "bench/lobby/Start.cpp", "#include \"tests/fixtures/Canvas.h\""),
        Refused("TestsOnBench", "tests/lobby/Start.cpp", "#include \"bench/Interleaved.h\""),
        Refused("ProductOnTools", "lobby/main/Skin.cpp", "#include \"tools/skingen/DefaultSkin.h\""),
        Kept("CommentedOut", "common/pipe/Commented.cpp", "// #include \"lobby/main/MainDlg.h\""),
        Kept("InsideABlockComment", "common/pipe/Block.cpp", "/*\n#include \"lobby/main/MainDlg.h\"\n*/"),
        Kept("InsideARawString", "tests/tools/Planted.cpp",
             "const char* text = R\"(\n#include \"bench/Interleaved.h\"\n)\";"),
        Kept("SystemHeaderInFoundation", "foundation/base/Queue.cpp", "#include <queue>"),
        Kept("LobbyFolderDownward", "lobby/main/Down.cpp", "#include \"lobby/dialogs/Bank.h\""),
        Kept("TestsOnTools", "tests/lobby/Skin.cpp", "#include \"tools/skingen/DefaultSkin.h\""),
        Kept("TestsUnchecked", "tests/lobby/Test.cpp", "#include \"updater/Task.h\"")),
    [](const testing::TestParamInfo<PlantedInclude>& info) { return std::string(info.param.name); });

// A small tree of the same layers, built with cmake and ninja once for all the planted shapes of
// the build check: each shape is a target (or a change to one) of its own, so each is found by its
// target. The base targets and the kept shapes must draw no report.
const char* const kBaseTree[][2] = {
    {"CMakeLists.txt",
     "cmake_minimum_required(VERSION 3.25)\n"
     "project(Planted CXX)\n"
     "set(CMAKE_CXX_STANDARD 20)\n"
     "set(CMAKE_POSITION_INDEPENDENT_CODE ON)\n"
     "set(CMAKE_EXPORT_COMPILE_COMMANDS ON)\n"
     "string(APPEND CMAKE_SHARED_LINKER_FLAGS \" -Wl,--no-undefined\")\n"
     "string(APPEND CMAKE_MODULE_LINKER_FLAGS \" -Wl,--no-undefined\")\n"
     "include_directories(${PROJECT_SOURCE_DIR})\n"
     "include(${HALL_SOURCE_DIR}/cmake/BuildFacts.cmake)\n"
     "hall_write_build_facts()\n"
     "file(GLOB_RECURSE lists RELATIVE ${PROJECT_SOURCE_DIR} */CMakeLists.txt)\n"
     "list(SORT lists)\n"
     "foreach(list_file IN LISTS lists)\n"
     "  get_filename_component(dir ${list_file} DIRECTORY)\n"
     "  add_subdirectory(${dir})\n"
     "endforeach()\n"},
    {"foundation/base/Base.h", "#pragma once\nint BaseValue();\n"},
    {"foundation/base/Base.cpp", "#include \"Base.h\"\nint BaseValue() { return 1; }\n"},
    {"foundation/base/CMakeLists.txt", "add_library(hall_base STATIC Base.cpp)\n"},
    {"platform/win/Wnd.h", "#pragma once\nint WndValue();\n"},
    {"platform/win/Wnd.cpp",
     "#include \"Wnd.h\"\n#include \"foundation/base/Base.h\"\nint WndValue() { return BaseValue(); }\n"},
    {"platform/win/CMakeLists.txt",
     "add_library(hall_win SHARED Wnd.cpp)\ntarget_link_libraries(hall_win PUBLIC hall_base)\n"},
    {"controls/Button.h", "#pragma once\nint ButtonValue();\n"},
    {"controls/Button.cpp", "#include \"Button.h\"\nint ButtonValue() { return 2; }\n"},
    {"controls/CMakeLists.txt", "add_library(hall_controls STATIC Button.cpp)\n"},
    {"common/pipe/PipePort.h", "#pragma once\nint PipeValue();\n"},
    {"common/pipe/Pipe.cpp", "#include \"PipePort.h\"\nint PipeValue() { return 3; }\n"},
    {"common/pipe/CMakeLists.txt", "add_library(hall_pipe STATIC Pipe.cpp)\n"},
    {"lobby/core/Core.h", "#pragma once\nint CoreValue();\n"},
    {"lobby/core/Core.cpp",
     "#include \"Core.h\"\nclass CMainDlg;\nCMainDlg* g_mainDlg = nullptr;\n"
     "int CoreValue() { return 4; }\n"
     "template <class T> T Twice(T value) { return value + value; }\ntemplate int Twice<int>(int);\n"},
    {"lobby/core/Pieces.cpp", "int PieceValue() { return 7; }\n"},
    {"lobby/core/CMakeLists.txt",
     "add_library(hall_lobbycore STATIC Core.cpp)\nadd_library(hall::lobbycore ALIAS hall_lobbycore)\n"
     "add_library(hall_lobbypieces OBJECT Pieces.cpp)\n"},
    {"lobby/main/MainDlg.h", "#pragma once\nint MainValue();\n"},
    {"lobby/main/MainDlg.cpp",
     "#include \"MainDlg.h\"\n#include \"lobby/core/Core.h\"\nint MainValue() { return CoreValue(); }\n"},
    {"lobby/main/CMakeLists.txt",
     "add_library(hall_maindlg STATIC MainDlg.cpp)\ntarget_link_libraries(hall_maindlg PUBLIC hall_lobbycore)\n"},
    {"parvio/TableWnd.h", "#pragma once\nint TableValue();\n"},
    {"parvio/Parvio.cpp",
     "#include \"TableWnd.h\"\n#include \"platform/win/Wnd.h\"\nint TableValue() { return WndValue(); }\n"
     "int main() { return TableValue(); }\n"},
    {"parvio/CMakeLists.txt", "add_executable(Parvio Parvio.cpp)\ntarget_link_libraries(Parvio PRIVATE hall_win)\n"},
    {"updater/Task.h", "#pragma once\nint TaskValue();\n"},
    {"updater/Task.cpp", "#include \"Task.h\"\nint TaskValue() { return 5; }\n"},
    {"updater/CMakeLists.txt", "add_library(hall_updater STATIC Task.cpp)\n"},
    {"modules/include/GameModule.h", "#pragma once\nstruct IGameModule { virtual ~IGameModule() = default; };\n"},
    {"tools/devhall/Hall.h", "#pragma once\nint HallValue();\n"},
    {"tools/devhall/Hall.cpp", "#include \"Hall.h\"\nint HallValue() { return 6; }\n"},
    {"tools/devhall/CMakeLists.txt", "add_library(hall_devhall STATIC Hall.cpp)\n"},
    {"tools/testkit/Kit.h", "#pragma once\nint KitValue();\n"},
    {"tools/testkit/Kit.cpp",
     "#include \"Kit.h\"\n#include \"foundation/base/Base.h\"\nint KitValue() { return BaseValue(); }\n"},
    {"tools/testkit/CMakeLists.txt",
     "add_library(hall_testkit STATIC Kit.cpp)\ntarget_link_libraries(hall_testkit PUBLIC hall_base)\n"},
    {"tests/support/Support.h", "#pragma once\nint SupportValue();\n"},
    {"tests/support/Support.cpp",
     "#include \"Support.h\"\n#include \"tools/testkit/Kit.h\"\nint SupportValue() { return KitValue(); }\n"},
    {"tests/support/CMakeLists.txt",
     "add_library(hall_test_support STATIC Support.cpp)\ntarget_link_libraries(hall_test_support PUBLIC "
     "hall_testkit)\n"},
    {"bench/Interleaved.h", "#pragma once\nint BenchValue();\n"},
};

// One row of the build table: a folder with its own CMakeLists.txt and source, added to the shared
// tree, and the text its target must draw.
struct PlantedBuild {
    // The gtest name of the case, under the same limits as the names of the include table.
    const char* name;
    // Null means that the row plants nothing and stands for the base targets. A folder may serve
    // one row only, since a second one would write to the same two paths.
    const char* folder;  // the shape's own folder: <folder>/CMakeLists.txt and <folder>/Planted.cpp
    // CMake target names are global to the project, so rows whose folders end alike need different
    // ones: controls/link makes plant_link and updater/link makes plant_updater_link. The prefix
    // plant_ is required, as it keeps the reports on a shape out of the base case. Must not be
    // null, even in the row without a folder.
    const char* cmake;  // the folder's CMakeLists.txt; its target is named plant_<folder's last part>
    const char* source;  // Planted.cpp (or the file the CMakeLists names)
    // Matched as a substring, so it should name the target or header concerned. "reads
    // lobby/core/Core.h (lobby)" holds the file and its unit, which a report for some other reason
    // would not contain.
    const char* expected;  // a part of the report on the target; null: no report
};

// The top CMakeLists.txt globs the folders' lists, so a new row needs no registration. Every row
// has to configure, compile and link although it breaks the layering: a single failure fails all
// the cases. That is why the shapes that use a foreign symbol, such as g_mainDlg, are static
// libraries, which are archived without resolving it. SharedLibraryWithoutNoUndefined clears the
// linker flags in its own directory scope, so the other shared libraries keep theirs.
const PlantedBuild kPlantedBuilds[] = {
    // The base tree's own targets (no folder of its own): nothing is reported on them.
    {"TheBaseTargets", nullptr, "", "", nullptr},
    {"PrivateHeaderOfAnotherProgramByBareName", "lobby/bare",
     "add_library(plant_bare STATIC Planted.cpp)\ntarget_include_directories(plant_bare PRIVATE "
     "${PROJECT_SOURCE_DIR}/parvio)\n",
     "#include \"TableWnd.h\"\nint Bare() { return TableValue(); }\n", "parvio/TableWnd.h (parvio)"},
    {"IncludeFolderOfAnotherProgram", "updater/folder",
     "add_library(plant_folder STATIC Planted.cpp)\ntarget_include_directories(plant_folder PRIVATE "
     "${PROJECT_SOURCE_DIR}/lobby/main)\n",
     "int Folder() { return 0; }\n", "searches headers in lobby/main (lobby)"},
    {"ControlsLinkingTheLobbyCore", "controls/link",
     "add_library(plant_link STATIC Planted.cpp)\ntarget_link_libraries(plant_link PRIVATE hall_lobbycore)\n",
     "int Link() { return 0; }\n", "links hall_lobbycore (lobby)"},
    {"UpdaterLinkingTheLobby", "updater/link",
     "add_executable(plant_updater_link Planted.cpp)\ntarget_link_libraries(plant_updater_link PRIVATE hall_maindlg)\n",
     "int main() { return 0; }\n", "links hall_maindlg (lobby)"},
    {"ExternOfAHigherLayersGlobal", "controls/extern", "add_library(plant_extern STATIC Planted.cpp)\n",
     "class CMainDlg;\nextern CMainDlg* g_mainDlg;\nCMainDlg* Peek() { return g_mainDlg; }\n",
     "takes g_mainDlg from hall_lobbycore (lobby)"},
    {"GeneratedHeader", "foundation/generated",
     "file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/gen/Generated.h \"#include \\\"lobby/core/Core.h\\\"\\n\")\n"
     "add_library(plant_generated STATIC Planted.cpp)\n"
     "target_include_directories(plant_generated PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/gen)\n",
     "#include \"Generated.h\"\nint Generated() { return CoreValue(); }\n", "reads lobby/core/Core.h (lobby)"},
    {"TestHelperReachingUp", "tests/support/helper", "add_library(plant_helper STATIC Planted.cpp)\n",
     "#include \"lobby/core/Core.h\"\nint Helper() { return CoreValue(); }\n", "reads lobby/core/Core.h (lobby)"},
    {"TestkitFixtureReachingUp", "tools/testkit/fixture", "add_library(plant_fixture STATIC Planted.cpp)\n",
     "#include \"platform/win/Wnd.h\"\nint Fixture() { return 0; }\n", "reads platform/win/Wnd.h (platform)"},
    {"DigraphInclude", "foundation/digraph", "add_library(plant_digraph STATIC Planted.cpp)\n",
     "%:include \"lobby/core/Core.h\"\nint Digraph() { return 0; }\n", "reads lobby/core/Core.h (lobby)"},
    {"ImportDirective", "foundation/import",
     "add_library(plant_import STATIC Planted.cpp)\ntarget_compile_options(plant_import PRIVATE -Wno-deprecated)\n",
     "#import \"lobby/core/Core.h\"\nint Import() { return 0; }\n", "reads lobby/core/Core.h (lobby)"},
    {"ByteOrderMarkBeforeTheInclude", "foundation/marked", "add_library(plant_marked STATIC Planted.cpp)\n",
     "\xEF\xBB\xBF#include \"lobby/core/Core.h\"\nint Marked() { return 0; }\n", "reads lobby/core/Core.h (lobby)"},
    {"CcSource", "foundation/cc",
     "configure_file(Planted.cpp ${CMAKE_CURRENT_BINARY_DIR}/Planted.cc COPYONLY)\n"
     "add_library(plant_cc STATIC ${CMAKE_CURRENT_BINARY_DIR}/Planted.cc)\n",
     "#include \"platform/win/Wnd.h\"\nint Cc() { return 0; }\n", "reads platform/win/Wnd.h (platform)"},
    {"UpperCaseCppSource", "foundation/upper",
     "configure_file(Planted.cpp ${CMAKE_CURRENT_BINARY_DIR}/Planted.CPP COPYONLY)\n"
     "add_library(plant_upper STATIC ${CMAKE_CURRENT_BINARY_DIR}/Planted.CPP)\n",
     "#include \"platform/win/Wnd.h\"\nint Upper() { return 0; }\n", "reads platform/win/Wnd.h (platform)"},
    {"SourceWithoutExtension", "foundation/bare",
     "configure_file(Planted.cpp ${CMAKE_CURRENT_BINARY_DIR}/Planted COPYONLY)\n"
     "add_library(plant_noext STATIC ${CMAKE_CURRENT_BINARY_DIR}/Planted)\n"
     "set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/Planted PROPERTIES LANGUAGE CXX)\n",
     "#include \"platform/win/Wnd.h\"\nint NoExtension() { return 0; }\n", "reads platform/win/Wnd.h (platform)"},
    {"ModuleOnTheDevelopmentHall", "modules/planted", "add_library(plant_module STATIC Planted.cpp)\n",
     "#include \"tools/devhall/Hall.h\"\nint Module() { return 0; }\n", "reads tools/devhall/Hall.h (tools)"},
    {"ForcedIncludeInCompileOptions", "foundation/forced",
     "add_library(plant_forced STATIC Planted.cpp)\n"
     "target_compile_options(plant_forced PRIVATE -include ${PROJECT_SOURCE_DIR}/lobby/core/Core.h)\n",
     "int Forced() { return CoreValue(); }\n", "is made to include (-include) lobby/core/Core.h (lobby)"},
    {"HeaderThroughASymbolicLink", "controls/linked",
     "file(CREATE_LINK ${PROJECT_SOURCE_DIR}/lobby/core/Core.h ${CMAKE_CURRENT_SOURCE_DIR}/Core.h SYMBOLIC)\n"
     "add_library(plant_linked STATIC Planted.cpp)\n",
     "#include \"Core.h\"\nint Linked() { return CoreValue(); }\n", "reads lobby/core/Core.h (lobby)"},
    {"IncludeThroughAMacro", "controls/macro", "add_library(plant_macro STATIC Planted.cpp)\n",
     "#define HEADER \"lobby/core/Core.h\"\n#include HEADER\nint Macro() { return 0; }\n",
     "reads lobby/core/Core.h (lobby)"},
    {"FoundationOnTheWindowLayer", "foundation/up", "add_library(plant_up STATIC Planted.cpp)\n",
     "#include \"platform/win/Wnd.h\"\nint Up() { return 0; }\n", "reads platform/win/Wnd.h (platform)"},
    {"FoundationOnQt", "foundation/qt",
     "add_library(plant_qt STATIC Planted.cpp)\ntarget_include_directories(plant_qt PRIVATE ${HALL_QT_INCLUDE_DIR})\n",
     "#include <QtCore/qtconfigmacros.h>\nint Qt() { return 0; }\n", "foundation uses no Qt"},
    {"ControlsOnTheLobby", "controls/up", "add_library(plant_controls_up STATIC Planted.cpp)\n",
     "#include \"lobby/main/MainDlg.h\"\nint ControlsUp() { return 0; }\n", "reads lobby/main/MainDlg.h (lobby)"},
    {"CommonOnTheLobbyByARelativePath", "common/relative", "add_library(plant_relative STATIC Planted.cpp)\n",
     "#include \"../../lobby/main/MainDlg.h\"\nint Relative() { return 0; }\n", "reads lobby/main/MainDlg.h (lobby)"},
    {"GameClientOnTheLobbyInAngleBrackets", "parvio/angle", "add_library(plant_angle STATIC Planted.cpp)\n",
     "#include <lobby/main/MainDlg.h>\nint Angle() { return 0; }\n", "reads lobby/main/MainDlg.h (lobby)"},
    {"UpdaterOnTheGameClient", "updater/across", "add_library(plant_across STATIC Planted.cpp)\n",
     "#include \"parvio/TableWnd.h\"\nint Across() { return 0; }\n", "reads parvio/TableWnd.h (parvio)"},
    {"SharedLibraryWithoutNoUndefined", "platform/shared",
     "set(CMAKE_SHARED_LINKER_FLAGS \"\")\nadd_library(plant_shared SHARED Planted.cpp)\n",
     "int Shared() { return 0; }\n", "linked without -Wl,--no-undefined"},
    {"WeakReferenceToAHigherLayersGlobal", "controls/weak", "add_library(plant_weak STATIC Planted.cpp)\n",
     "class CMainDlg;\nextern CMainDlg* g_mainDlg __attribute__((weak));\nCMainDlg* PeekWeak() { return g_mainDlg; }\n",
     "takes g_mainDlg from hall_lobbycore (lobby)"},
    {"HigherLayersTemplateThroughABareDeclaration", "controls/template",
     "add_library(plant_template STATIC Planted.cpp)\n",
     "template <class T> T Twice(T value);\nint Template() { return Twice(2); }\n",
     "from hall_lobbycore (lobby): controls may not use lobby"},
    {"LinkThroughAnAlias", "controls/alias",
     "add_library(plant_alias STATIC Planted.cpp)\ntarget_link_libraries(plant_alias PRIVATE hall::lobbycore)\n",
     "int Alias() { return 0; }\n", "links hall_lobbycore (lobby) through hall::lobbycore"},
    {"LinkThroughAnImportedInterfaceLibrary", "controls/imported",
     "add_library(plant_imported STATIC Planted.cpp)\nadd_library(plant_imported_core INTERFACE IMPORTED)\n"
     "set_target_properties(plant_imported_core PROPERTIES INTERFACE_LINK_LIBRARIES hall_lobbycore)\n"
     "target_link_libraries(plant_imported PRIVATE plant_imported_core)\n",
     "int Imported() { return 0; }\n", "links hall_lobbycore (lobby) through plant_imported_core"},
    {"ObjectsOfAHigherLayersObjectLibrary", "controls/objects",
     "add_library(plant_objects STATIC Planted.cpp $<TARGET_OBJECTS:hall_lobbypieces>)\n",
     "int Objects() { return 0; }\n", "takes the objects of hall_lobbypieces (lobby)"},
    {"HeaderCopiedIntoTheBuildFolder", "foundation/copied",
     "configure_file(${PROJECT_SOURCE_DIR}/lobby/core/Core.h ${CMAKE_CURRENT_BINARY_DIR}/gen/Core.h COPYONLY)\n"
     "add_library(plant_copied STATIC Planted.cpp)\n"
     "target_include_directories(plant_copied PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/gen)\n",
     "#include \"Core.h\"\nint Copied() { return 0; }\n", "a copy of lobby/core/Core.h (lobby)"},
    {"NoUndefinedCancelledByZUndefs", "platform/undefs",
     "add_library(plant_undefs SHARED Planted.cpp)\ntarget_link_options(plant_undefs PRIVATE -Wl,-z,undefs)\n",
     "int Undefs() { return 0; }\n", "linked without -Wl,--no-undefined"},
    {"CycleOfThreeLibrariesLinks", "lobby/cycle",
     "add_library(plant_cycle STATIC Planted.cpp)\nadd_library(plant_cycle_b STATIC Planted.cpp)\n"
     "add_library(plant_cycle_c STATIC Planted.cpp)\ntarget_link_libraries(plant_cycle PRIVATE plant_cycle_b)\n"
     "target_link_libraries(plant_cycle_b PRIVATE plant_cycle_c)\n"
     "target_link_libraries(plant_cycle_c PRIVATE plant_cycle)\n",
     "int Cycle() { return 0; }\n", "cycle of links: plant_cycle -> plant_cycle_b -> plant_cycle_c -> plant_cycle"},
    {"ToolsOnTheTests", "tools/planted", "add_library(plant_tools STATIC Planted.cpp)\n",
     "#include \"tests/support/Support.h\"\nint Tools() { return 0; }\n",
     "reads tests/support/Support.h (tests/support)"},
    {"TestsOnTheBenchmarks", "tests/planted", "add_library(plant_tests STATIC Planted.cpp)\n",
     "#include \"bench/Interleaved.h\"\nint Tests() { return 0; }\n", "reads bench/Interleaved.h (bench)"},
    {"LobbyOnCommon", "lobby/kept",
     "add_library(plant_lobby_kept STATIC Planted.cpp)\ntarget_link_libraries(plant_lobby_kept PRIVATE hall_pipe "
     "hall_maindlg)\n",
     "#include \"common/pipe/PipePort.h\"\n#include \"lobby/main/MainDlg.h\"\nint LobbyKept() { return PipeValue() + "
     "MainValue(); }\n",
     nullptr},
    {"GameClientOnTheModuleHeader", "parvio/kept", "add_library(plant_parvio_kept STATIC Planted.cpp)\n",
     "#include \"modules/include/GameModule.h\"\nint ParvioKept() { return 0; }\n", nullptr},
    {"ModuleOnTheWindowLayer", "modules/kept",
     "add_library(plant_module_kept MODULE Planted.cpp)\ntarget_link_libraries(plant_module_kept PRIVATE hall_win)\n",
     "#include \"platform/win/Wnd.h\"\n#include \"modules/include/GameModule.h\"\nint ModuleKept() { return "
     "WndValue(); }\n",
     nullptr},
    {"TestsOnEveryLayer", "tests/kept",
     "add_executable(plant_tests_kept Planted.cpp)\ntarget_link_libraries(plant_tests_kept PRIVATE hall_maindlg "
     "hall_updater hall_test_support)\n",
     "#include \"lobby/main/MainDlg.h\"\n#include \"updater/Task.h\"\n#include \"tests/support/Support.h\"\n"
     "int main() { return MainValue() + TaskValue() + SupportValue(); }\n",
     nullptr},
};

// Must stay in the namespace of the struct, where gtest finds it by argument-dependent lookup.
void PrintTo(const PlantedBuild& planted, std::ostream* out)
{
    *out << planted.name;
}

// The tree's target of a planted shape: the name after add_library or add_executable.
std::string PlantedTarget(const PlantedBuild& planted)
{
    // The name is read from the CMake text instead of being stored twice in the row, so the two
    // cannot drift apart.
    const std::string cmake = planted.cmake;
    // The first add_library wins, and add_executable is tried only if there is none. The target
    // under test must therefore be declared first: CycleOfThreeLibrariesLinks yields plant_cycle,
    // not plant_cycle_b, and LinkThroughAnImportedInterfaceLibrary yields plant_imported.
    for (const char* command : {"add_library(", "add_executable("}) {
        const size_t at = cmake.find(command);
        if (at != std::string::npos) {
            const size_t start = at + std::string(command).size();
            // Takes the text from the bracket to the next space.
            // "add_executable(plant_updater_link Planted.cpp)" gives "plant_updater_link"; a name
            // followed by a line break instead of a space would bring the next words along.
            return cmake.substr(start, cmake.find(' ', start) - start);
        }
    }
    // Reached by the row with no CMake text. The test reads an empty name as "the base targets".
    return "";
}

// The tree with every shape, configured and built once for all the cases, and what the check found.
struct PlantedTree {
    // Lives as long as the struct, because a failing case still reads the two logs from it.
    TempProgramFolder folder;
    // Stays false if either configuring or building fails; the violations mean nothing then, so a
    // reader must look at this first.
    bool built = false;
    // The violations of all the shapes together, in one list; each case filters it by target.
    std::vector<IncludeViolation> found;

    // Does all the costly work in a fixed order: write the files, configure, build, check. A
    // failed command is only recorded here, since a constructor cannot end the test with an
    // ASSERT; the cases do that.
    PlantedTree()
    {
        for (const auto& [path, text] : kBaseTree)
            folder.WriteFile(path, text);
        // All the shapes go in before configuring, because the glob over the folders runs only
        // then.
        for (const PlantedBuild& planted : kPlantedBuilds) {
            // The base row has a null folder, from which no std::string may be built.
            if (!planted.folder)
                continue;
            folder.WriteFile(std::string(planted.folder) + "/CMakeLists.txt", planted.cmake);
            folder.WriteFile(std::string(planted.folder) + "/Planted.cpp", planted.source);
        }
        const std::string source = folder.Path();
        const std::string build = source + "build";
        // The single quotes keep a path with spaces in one piece for the shell. HALL_SOURCE_DIR is
        // the real tree and not the planted one: the planted CMakeLists.txt includes
        // cmake/BuildFacts.cmake from it. The Qt folder is passed on for the FoundationOnQt shape.
        // Errors are sent to the log after ordinary output has been, so both end up in the file.
        const std::string configure = std::string("'") + HALL_CMAKE + "' -S '" + source + "' -B '" + build +
            "' -G Ninja -DCMAKE_MAKE_PROGRAM='" + HALL_NINJA + "' -DHALL_SOURCE_DIR='" + HALL_SOURCE_DIR +
            "' -DHALL_QT_INCLUDE_DIR='" + HALL_QT_INCLUDE_DIR + "' > '" + source + "configure.log' 2>&1";
        // Runs the same ninja that CMake was given as its make program, with two jobs at a time.
        const std::string make = std::string("'") + HALL_NINJA + "' -C '" + build + "' -j 2 > '" + source +
            "build.log' 2>&1";
        // The build starts only if configuring returned 0; otherwise build.log is not written by
        // this run and configure.log holds the reason.
        built = std::system(configure.c_str()) == 0 && std::system(make.c_str()) == 0;
        // Describes the planted tree in the way TheBuild() describes the real one, with its own
        // source and build folders but the same ninja and Qt.
        BuildPlaces places;
        places.sourceDir = source;
        places.buildDir = build;
        places.ninja = HALL_NINJA;
        places.qtInclude = HALL_QT_INCLUDE_DIR;
        // Comes after the build, when the files that the shapes generate or copy, such as
        // gen/Generated.h, are in place. It also runs after a failed build, but the cases assert
        // on the flag before they use the result.
        found = FindBuildViolations(places);
    }
};

// The static is constructed on the first call and then shared, so a run filtered to the other
// tests never pays for a build. The sharing is per process: if the cases are started one per
// process, each of them builds the tree again. Callers get a const reference and cannot disturb
// one another.
const PlantedTree& ThePlantedTree()
{
    static const PlantedTree tree;
    return tree;
}

// Stateless as well; the shared tree comes from ThePlantedTree() and not from the fixture.
class PlantedBuildTest : public testing::TestWithParam<PlantedBuild> {};

// Looks up the reports on one target in the results of the shared run. It writes and builds
// nothing itself, so the order of the cases does not matter.
TEST_P(PlantedBuildTest, IsFoundOnItsTarget)
{
    const PlantedTree& tree = ThePlantedTree();
    // ASSERT ends the case here, before an incomplete result is judged. The logs are read only on
    // failure, as the message is not evaluated otherwise.
    ASSERT_TRUE(tree.built) << tree.folder.ReadFile("configure.log") << tree.folder.ReadFile("build.log");
    const PlantedBuild& planted = GetParam();
    const std::string target = PlantedTarget(planted);
    std::string reported;
    // A named target takes the reports that match it exactly. The base case has an empty name and
    // takes every report whose file does not begin with "plant_", so a false one on hall_win or
    // hall_lobbycore fails it. A report on plant_cycle_b belongs to neither group and is left out.
    for (const IncludeViolation& violation : tree.found)
        if (violation.file == target || (target.empty() && violation.file.rfind("plant_", 0) != 0))
            reported += violation.file + ": " + violation.text + "\n";
    // A kept shape must draw no report at all. A refused one needs the expected text somewhere,
    // and further reports on the same target are allowed, since one shape can break several rules.
    // The else without braces binds to this if because the gtest macros are written to block a
    // dangling else.
    if (!planted.expected)
        EXPECT_EQ(reported, "");
    else
        EXPECT_NE(reported.find(planted.expected), std::string::npos) << "reported on " << target << ":\n" << reported;
}

// ValuesIn copies the rows of the array, so the table alone decides which cases exist, and a
// failure is listed under the name of its row.
INSTANTIATE_TEST_SUITE_P(Cases, PlantedBuildTest, testing::ValuesIn(kPlantedBuilds),
                         [](const testing::TestParamInfo<PlantedBuild>& info) { return std::string(info.param.name); });

}  // namespace
