// Pictures from files the programs ship: cursors (.cur, animated .ani) and the frames of an
// animated GIF with their delays. The tests write their own files.
#include "tools/fixtures/WinTestApp.h"

#include "platform/win/Cursor.h"
#include "platform/win/Image.h"
#include "platform/win/WindowHost.h"

#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstring>

namespace {
void PutDword(QByteArray& bytes, uint32_t value)
{
    bytes.append(reinterpret_cast<const char*>(&value), 4);
}

// A cursor file: a 32 x 32 picture of one colour with its hot spot.
QByteArray CursorFile(QRgb colour, int hotX, int hotY)
{
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    QByteArray bytes = buffer.data();
    // An icon file becomes a cursor file: type 2, the hot spot where the icon keeps its depth.
    bytes[2] = 2;
    bytes[10] = static_cast<char>(hotX);
    bytes[11] = 0;
    bytes[12] = static_cast<char>(hotY);
    bytes[13] = 0;
    return bytes;
}

void AppendChunk(QByteArray& into, const char* id, const QByteArray& body)
{
    into.append(id, 4);
    PutDword(into, static_cast<uint32_t>(body.size()));
    into.append(body);
    if (body.size() & 1)
        into.append('\0');
}

// An animated cursor: two frames, three steps (0, 1, 0) at 5, 10 and 20 jiffies.
QByteArray AnimatedCursorFile()
{
    QByteArray header;
    for (uint32_t value : {36u, 2u, 3u, 32u, 32u, 32u, 1u, 10u, 3u})
        PutDword(header, value);
    QByteArray rate, sequence;
    for (uint32_t value : {5u, 10u, 20u})
        PutDword(rate, value);
    for (uint32_t value : {0u, 1u, 0u})
        PutDword(sequence, value);
    QByteArray frames("fram");
    AppendChunk(frames, "icon", CursorFile(qRgb(255, 0, 0), 3, 4));
    AppendChunk(frames, "icon", CursorFile(qRgb(0, 0, 255), 5, 6));
    QByteArray body("ACON");
    AppendChunk(body, "anih", header);
    AppendChunk(body, "rate", rate);
    AppendChunk(body, "seq ", sequence);
    AppendChunk(body, "LIST", frames);
    QByteArray file;
    AppendChunk(file, "RIFF", body);
    return file;
}

// Two frames of one pixel, red shown 7/100 s and then blue 25/100 s.
QByteArray TwoFrameGif()
{
    const unsigned char bytes[] = {'G',  'I',  'F', '8',  '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,    0xFF, 0,
                                   0,    0,    0,   0xFF,  // screen, 2 colours
                                   0x21, 0xF9, 4,   0,    7,   0,   0, 0,  // 7/100 s
                                   0x2C, 0,    0,   0,    0,   1,   0, 1, 0, 0, 2,    2, 0x44, 0x01, 0,  // index 0
                                   0x21, 0xF9, 4,   0,    25,  0,   0, 0,  // 25/100 s
                                   0x2C, 0,    0,   0,    0,   1,   0, 1, 0, 0, 2,    2, 0x4C, 0x01, 0,  // index 1
                                   0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// A canvas of 2048 x 2048 and frames that each paint one pixel of it: a few bytes a frame in the
// file, the whole canvas each once read.
QByteArray PatchFramesGif(int frames)
{
    QByteArray gif("GIF89a");
    const unsigned char screen[] = {0x00, 0x08, 0x00, 0x08, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF};
    gif.append(reinterpret_cast<const char*>(screen), sizeof(screen));
    const unsigned char frame[] = {0x21, 0xF9, 4, 0, 1, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
    for (int i = 0; i < frames; ++i)
        gif.append(reinterpret_cast<const char*>(frame), sizeof(frame));
    gif.append(0x3B);
    return gif;
}

std::string Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path.toStdString();
}
}  // namespace

TEST_F(WinTest, CursorsComeFromCurAndAniFilesWithTheirFramesAndRates)
{
    QTemporaryDir dir;
    const std::string still = Write(dir, "sit.cur", CursorFile(qRgb(0, 200, 0), 7, 9));
    const std::string animated = Write(dir, "sit.ani", AnimatedCursorFile());
    HCURSOR one = LoadCursorFromFile(still.c_str());
    ASSERT_NE(one, nullptr);
    auto steps = GetCursorSteps(one);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].picture.pixel(16, 16), qRgb(0, 200, 0));
    EXPECT_EQ(steps[0].hotSpot.x, 7);
    EXPECT_EQ(steps[0].hotSpot.y, 9);
    HCURSOR moving = LoadCursorFromFile(animated.c_str());
    ASSERT_NE(moving, nullptr);
    steps = GetCursorSteps(moving);
    ASSERT_EQ(steps.size(), 3u);
    const struct {
        QRgb colour;
        int hotX, hotY, jiffies;
    } expected[] = {{qRgb(255, 0, 0), 3, 4, 5}, {qRgb(0, 0, 255), 5, 6, 10}, {qRgb(255, 0, 0), 3, 4, 20}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].picture.size(), QSize(32, 32));
        EXPECT_EQ(steps[i].picture.pixel(16, 16), expected[i].colour);
        EXPECT_EQ(steps[i].hotSpot.x, expected[i].hotX);
        EXPECT_EQ(steps[i].hotSpot.y, expected[i].hotY);
        EXPECT_EQ(steps[i].jiffies, expected[i].jiffies);
    }
    // Files that are not what they say: nothing.
    QByteArray cut = AnimatedCursorFile();
    cut.chop(100);
    for (const auto& [name, bytes] : {std::pair{"cut.ani", cut}, std::pair{"text.cur", QByteArray("not a cursor")}})
        EXPECT_EQ(LoadCursorFromFile(Write(dir, name, bytes).c_str()), nullptr) << name;
    EXPECT_EQ(LoadCursorFromFile(dir.filePath("missing.ani").toStdString().c_str()), nullptr);

    // A window's own cursor shows over it and steps through its frames.
    CRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(CRect(0, 0, 100, 100), WS_VISIBLE));
    EXPECT_EQ(SetClassLongPtr(wnd.m_hWnd, GCLP_HCURSOR, reinterpret_cast<intptr_t>(moving)), 0);
    EXPECT_EQ(GetClassLongPtr(wnd.m_hWnd, GCLP_HCURSOR), reinterpret_cast<intptr_t>(moving));
    SendMouse(wnd.GetWidget(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(10, 10));
    auto shownColour = [&] {
        const QCursor cursor = wnd.GetWidget()->cursor();
        return cursor.shape() == Qt::BitmapCursor ? cursor.pixmap().toImage().pixel(16, 16) : 0u;
    };
    EXPECT_EQ(shownColour(), qRgb(255, 0, 0));
    EXPECT_TRUE(PumpUntil([&] { return shownColour() == qRgb(0, 0, 255); }));
    EXPECT_TRUE(PumpUntil([&] { return shownColour() == qRgb(255, 0, 0); }));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(wnd.GetWidget()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(DestroyCursor(moving));
    EXPECT_TRUE(DestroyCursor(one));
    EXPECT_FALSE(DestroyCursor(one));
    EXPECT_FALSE(DestroyCursor(LoadCursor(nullptr, IDC_HAND)));
}

TEST_F(WinTest, AnAnimatedGifGivesEachFrameWithItsDelay)
{
    QTemporaryDir dir;
    const std::vector<ImageFrame> frames = LoadImageFrames(Write(dir, "loading.gif", TwoFrameGif()).c_str());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].picture.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(frames[0].delay, 7);
    EXPECT_EQ(frames[1].picture.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(frames[1].delay, 25);
    EXPECT_TRUE(LoadImageFrames(dir.filePath("none.gif").toStdString().c_str()).empty());
    // The frames together stay within one picture's pixels (4096 x 4096: four of these canvases),
    // however many the small file holds.
    EXPECT_EQ(LoadImageFrames(Write(dir, "patches.gif", PatchFramesGif(120)).c_str()).size(), 4u);
}
