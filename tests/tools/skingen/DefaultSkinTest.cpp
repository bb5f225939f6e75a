// Writing the default skin again in one program: the same files byte for byte, whatever the folder
// held before, and a folder that cannot be written still reported.
#include "tools/skingen/DefaultSkin.h"
#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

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

// The room's buttons and the chat bar's: each caption shows whole inside its face, clear of the
// frame on both sides (dark caption pixels in no edge column of any cell).
TEST(DefaultSkinTest, RoomButtonCaptionsFitTheirFaces)
{
    static int argc = 1;
    static char name[] = "test_tools";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);  // the captions need the fonts
    TempProgramFolder folder;
    const std::string resource = folder.Path() + "resource/";
    ASSERT_TRUE(WriteDefaultSkin(resource));
    const struct {
        const char* file;
        int cellWidth;
    } kStrips[] = {
        {"Room/btn_quitroom.bmp", 64},     {"Room/btn_flowerexchange.bmp", 64},  {"Room/btn_findplayer.bmp", 64},
        {"ChatOption/btn_bs.png", 36},     {"ChatOption/btn_ss.png", 36},        {"ChatOption/btn_clr.png", 51},
        {"ChatOption/btn_shield.png", 51}, {"ChatOption/btn_notshield.png", 75}, {"ChatOption/btn_enter.png", 32},
    };
    for (const auto& strip : kStrips) {
        const QImage image(QString::fromStdString(resource + strip.file));
        ASSERT_FALSE(image.isNull()) << strip.file;
        ASSERT_EQ(image.width(), strip.cellWidth * 4) << strip.file;
        int caption = 0;
        for (int cell = 0; cell < 4; ++cell)
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < strip.cellWidth; ++x) {
                    const QRgb pixel = image.pixel(cell * strip.cellWidth + x, y);
                    const bool dark = qAlpha(pixel) >= 128 && qGray(pixel) < 100;  // not the see-through corners
                    caption += dark;
                    const bool edge = x < 3 || x >= strip.cellWidth - 3;
                    EXPECT_FALSE(dark && edge) << strip.file << " cell " << cell << " at " << x << "," << y;
                }
        EXPECT_GT(caption, 40) << strip.file << ": no caption";
    }
}
