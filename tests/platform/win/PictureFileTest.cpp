// Picture files within bounds: a picture bomb and a link to a device are refused quickly,
// ordinary pictures still load.
#include "platform/win/BmpFile.h"
#include "platform/win/ExitHook.h"
#include "platform/win/Image.h"
#include "platform/win/PictureFile.h"

#include "tools/testkit/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void Put32(std::string& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(v >> (8 * i)));
}

// A whole 1-bit BMP of the size, all of its pixels present.
std::string MonoBmp(int32_t width, int32_t height)
{
    const uint32_t stride = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
    std::string b = "BM";
    Put32(b, 14 + 40 + 8 + stride * static_cast<uint32_t>(height));
    Put32(b, 0);
    Put32(b, 14 + 40 + 8);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(width));
    Put32(b, static_cast<uint32_t>(height));
    b += std::string("\x01\x00\x01\x00", 4);  // one plane, one bit
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    Put32(b, 0x000000);
    Put32(b, 0xFFFFFF);
    b.resize(b.size() + static_cast<size_t>(stride) * static_cast<size_t>(height), '\x55');
    return b;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(PictureFileTest, PictureBombsAndDevicesAreRefused)
{
    TempProgramFolder folder;
    // 8 MB of 1-bit pixels would become a 256 MB image.
    const std::string bomb = folder.Path() + "bomb.bmp";
    WriteFile(bomb, MonoBmp(8192, 8192));
    EXPECT_EQ(ReadBmpFile(bomb), nullptr);
    // A compressed picture of more pixels than allowed.
    const std::string large = folder.Path() + "large.png";
    QImage wide(4097, 4097, QImage::Format_Mono);
    wide.fill(0);
    ASSERT_TRUE(wide.save(QString::fromStdString(large)));
    EXPECT_TRUE(ReadPictureFile(large).isNull());
    // A skin file linked to a device is never read.
    const std::string zero = folder.Path() + "zero.bmp";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    EXPECT_EQ(ReadBmpFile(zero), nullptr);
    EXPECT_TRUE(ReadPictureFile(zero).isNull());
    for (const std::string& path : {bomb, large, zero}) {
        CImage image;
        EXPECT_EQ(image.Load(path.c_str()), -1) << path;
    }

    // Pictures within the bounds load as before.
    const std::string small = folder.Path() + "small.bmp";
    WriteFile(small, MonoBmp(64, 32));
    HBITMAP bitmap = ReadBmpFile(small);
    ASSERT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
    const std::string edge = folder.Path() + "edge.png";
    QImage square(4096, 4096, QImage::Format_Mono);
    square.fill(1);
    ASSERT_TRUE(square.save(QString::fromStdString(edge)));
    EXPECT_EQ(ReadPictureFile(edge).size(), QSize(4096, 4096));
    CImage image;
    EXPECT_EQ(image.Load(small.c_str()), 0);
    EXPECT_EQ(image.GetWidth(), 64);
}

// Each format is told by its first bytes, whatever the file's name; a format without a known
// signature (PPM here) is still found by its content.
TEST(PictureFileTest, EveryFormatIsReadWhateverItsName)
{
    TempProgramFolder folder;
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    for (const char* format : {"png", "bmp", "jpeg", "ico", "ppm"}) {
        const std::string path = folder.Path() + "picture_" + format + ".dat";
        ASSERT_TRUE(picture.save(QString::fromStdString(path), format)) << format;
        const QImage read = ReadPictureFile(path);
        EXPECT_EQ(read.size(), QSize(5, 3)) << format;
        EXPECT_NEAR(qRed(read.pixel(4, 2)), 200, 8) << format;
    }
    const std::string gif = folder.Path() + "picture.gif.dat";
    // A 1x1 GIF (the plug-in only reads them).
    WriteFile(gif,
              std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xC8\x28\x28\x00\x00\x00"
                          "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                          35));
    EXPECT_EQ(ReadPictureFile(gif).size(), QSize(1, 1));
}

// A picture whose first bytes tell its format is read by that format's reader alone: Qt asks every
// image plug-in about a format before its own readers unless told not to, and loading them all
// cost the login window's skin a few milliseconds.
TEST(PictureFileTest, AKnownFormatLoadsNoOtherReader)
{
    TempProgramFolder folder;
    const std::string path = folder.Path() + "piece.bmp";
    WriteFile(path, MonoBmp(8, 4));
    EXPECT_EQ(ReadPictureFile(path).size(), QSize(8, 4));
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(mapped.find("plugins/imageformats/"), std::string::npos) << "an image plug-in was loaded";
}

// A thread still reading pictures while the process exits, stopped by the program's exit hook,
// meets the readers' state whole: Qt makes it, with its own exit handler, on the thread's first
// read, after the hook was armed.
TEST(PictureFileTest, AReaderThreadStoppedByTheExitHookMeetsTheReadersWhole)
{
    TempProgramFolder folder;
    const std::string path = folder.Path() + "avatar.bmp";
    WriteFile(path, MonoBmp(16, 16));  // not through Qt: its readers' state is not made before the fork
    for (int run = 0; run < 5; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            static std::atomic<bool> stop{false};
            static std::thread reader;
            new CExitHook({[] {
                               stop = true;
                               reader.join();
                           },
                           "", "", 0});
            std::atomic<bool> started{false};
            reader = std::thread([&path, &started] {
                while (!stop) {
                    if (ReadPictureFile(path).size() != QSize(16, 16))
                        _exit(3);
                    started = true;
                }
            });
            while (!started)
                std::this_thread::yield();
            std::exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ": status " << status;
    }
}
