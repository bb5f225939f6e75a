// Writing the default skin again in one program: the same files byte for byte, whatever the folder
// held before, and a folder that cannot be written still reported.
#include "tools/skingen/DefaultSkin.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Every file under the folder by its path there, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[std::filesystem::relative(item.path(), folder).string()] = bytes.str();
    }
    return files;
}

TEST(DefaultSkinTest, ALaterWriteGivesTheSameFilesOverWhatWasThereAndReportsAFolderItCannotWrite)
{
    TempProgramFolder first;
    ASSERT_TRUE(WriteDefaultSkin(first.Path() + "resource/"));
    const std::map<std::string, std::string> drawn = FilesUnder(first.Path() + "resource/");
    ASSERT_GT(drawn.size(), 50u);
    ASSERT_EQ(drawn.count("MessageBox/ok.bmp"), 1u);

    TempProgramFolder second;
    second.WriteFile("resource/MessageBox/ok.bmp", "stale");
    second.WriteFile("resource/MessageBox/MessageBox.png", "");
    ASSERT_TRUE(WriteDefaultSkin(second.Path() + "resource/"));
    EXPECT_EQ(FilesUnder(second.Path() + "resource/"), drawn);

    // A regular file where the resource folder's parent should be.
    TempProgramFolder blocked;
    blocked.WriteFile("install", "a file, not a folder");
    EXPECT_FALSE(WriteDefaultSkin(blocked.Path() + "install/resource/"));
}

}  // namespace
