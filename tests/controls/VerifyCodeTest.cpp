// The verification code: its format, its fonts from the random sequence, their bounded tilt, a new code on a click.
#include "SkinFixture.h"

#include "controls/VerifyCodeCtrl.h"

#include <QDir>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {
// The most a digit is tilted, in tenths of a degree: the drawn 0 to 359 scaled into 0 to this.
constexpr int kMostTilt = 120;

class VerifyCodeTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(CRect(0, 0, 300, 200), WS_VISIBLE));
    }
    void TearDown() override
    {
        code.DestroyWindow();
        parent.DestroyWindow();
    }
    CRecorderWnd parent;
    CVerifyCodeCtrl code;
};

std::string Format(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}
}  // namespace

TEST_F(VerifyCodeTest, TheCodeIsTheNextRandomValueInFourDigitsAndItsFontsTheSixAfter)
{
    ASSERT_TRUE(code.Create(&parent, CRect(10, 10, 90, 34)));
    EXPECT_EQ(code.GetCode().size(), 4u);
    code.SetCode("----");  // not a code the next draw can repeat
    std::srand(1234);
    code.NewCode();
    std::srand(1234);
    EXPECT_EQ(code.GetCode(), Format(std::rand() % 10000));
    for (int i = 0; i < 4; ++i) {
        const bool times = std::rand() % 2 == 1;
        const int underline = std::rand() % 2, italic = std::rand() % 2;
        const int weight = 300 + 100 * (std::rand() % 4);
        const int escapement = std::rand() % 360, height = 18 + std::rand() % 4;
        LOGFONT font{};
        ASSERT_TRUE(code.GetCharFont(i).GetLogFont(&font));
        EXPECT_STREQ(font.lfFaceName, times ? "Times New Roman" : "Arial") << i;
        EXPECT_EQ(font.lfUnderline, underline) << i;
        EXPECT_EQ(font.lfItalic, italic) << i;
        EXPECT_EQ(font.lfWeight, weight) << i;
        EXPECT_EQ(font.lfEscapement, escapement * kMostTilt / 360) << i;
        EXPECT_EQ(font.lfOrientation, 0) << i;
        EXPECT_EQ(font.lfHeight, height) << i;
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET) << i;
        EXPECT_EQ(font.lfPitchAndFamily, 48) << i;
    }
}

TEST_F(VerifyCodeTest, SmallValuesKeepTheirLeadingZeros)
{
    unsigned seed = 0;
    for (;; ++seed) {
        std::srand(seed);
        if (std::rand() % 10000 == 7)
            break;
        ASSERT_LT(seed, 10000000u);
    }
    ASSERT_TRUE(code.Create(&parent, CRect(10, 10, 90, 34)));
    code.SetCode("----");
    std::srand(seed);
    code.NewCode();
    EXPECT_EQ(code.GetCode(), "0007");
    EXPECT_NE(code.GetCode(), "7");
}

// A code once typed is good no more: the draw that would show it again draws once more.
TEST_F(VerifyCodeTest, ANewCodeIsNeverTheCodeShown)
{
    ASSERT_TRUE(code.Create(&parent, CRect(10, 10, 90, 34)));
    std::srand(4321);
    const std::string repeated = Format(std::rand() % 10000);
    const std::string next = Format(std::rand() % 10000);
    code.SetCode(repeated);
    std::srand(4321);
    code.NewCode();
    EXPECT_EQ(code.GetCode(), next);
}

TEST_F(VerifyCodeTest, AClickDrawsANewCodeAndRepaints)
{
    ASSERT_TRUE(code.Create(&parent, CRect(10, 10, 90, 34)));
    code.SetCode("1111");
    Snapshot(code);
    std::srand(99);
    code.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    std::srand(99);
    EXPECT_EQ(code.GetCode(), Format(std::rand() % 10000));
    // The digits show in colour on white inside the frame.
    const QImage shot = Snapshot(code);
    int coloured = 0;
    for (int y = 1; y < shot.height() - 1; ++y)
        for (int x = 1; x < shot.width() - 1; ++x)
            coloured += PixelAt(shot, x, y) != RGB(255, 255, 255);
    EXPECT_GT(coloured, 20);
    EXPECT_EQ(PixelAt(shot, 0, 0), COLORREF(0xB99D7F));
}

TEST_F(VerifyCodeTest, ACodeNotFourLongShowsAnEmptyFramedPicture)
{
    ASSERT_TRUE(code.Create(&parent, CRect(10, 10, 90, 34)));
    for (const char* text : {"123", "12345"}) {
        code.SetCode(text);
        const QImage shot = Snapshot(code);
        for (int y = 1; y < shot.height() - 1; ++y)
            for (int x = 1; x < shot.width() - 1; ++x)
                ASSERT_EQ(PixelAt(shot, x, y), RGB(255, 255, 255)) << text << " " << x << "," << y;
        EXPECT_EQ(PixelAt(shot, 79, 23), COLORREF(0xB99D7F)) << text;
        EXPECT_EQ(PixelAt(shot, 40, 0), COLORREF(0xB99D7F)) << text;
    }
}

TEST_F(VerifyCodeTest, DigitColoursNeverReach255)
{
    std::srand(7);
    for (int i = 0; i < 2000; ++i) {
        const COLORREF c = CVerifyCodeCtrl::NextTextColor();
        ASSERT_LT(GetRValue(c), 255);
        ASSERT_LT(GetGValue(c), 255);
        ASSERT_LT(GetBValue(c), 255);
    }
}

TEST_F(VerifyCodeTest, ConstructionRestartsTheSequenceFromTheCurrentSecond)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        CVerifyCodeCtrl first;
        const int a = std::rand();
        CVerifyCodeCtrl second;
        const int b = std::rand();
        if (std::time(nullptr) != before)
            continue;  // a second passed in between: try again
        EXPECT_EQ(a, b);
        return;
    }
}

namespace {
bool IsInk(const QImage& shot, int x, int y)
{
    const COLORREF c = PixelAt(shot, x, y);
    const bool frame = x == 0 || y == 0 || x == shot.width() - 1 || y == shot.height() - 1;
    return c != RGB(255, 255, 255) && !(frame && c == COLORREF(0xB99D7F));
}

// The box of the pixels that are neither the white ground nor the frame, nor ink of the picture
// given as the ground (what the placeholders drew); empty when none.
QRect InkBox(const QImage& shot, const QImage& ground, int* darkest)
{
    QRect box;
    int dark = 255;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (!IsInk(shot, x, y) || IsInk(ground, x, y))
                continue;
            box |= QRect(x, y, 1, 1);
            const COLORREF c = PixelAt(shot, x, y);
            dark = std::min(dark, qGray(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    *darkest = dark;
    return box;
}
}  // namespace

// Each digit of codes drawn from many seeds, shown alone in its font and tilt: inside the picture,
// clear of its neighbours' ink, and dark on the white ground. The sizes are the dialogs' own.
TEST_F(VerifyCodeTest, DigitsStayApartInsideThePictureAndDarkOnWhite)
{
    for (const CSize size : {CSize(55, 22), CSize(57, 21), CSize(59, 23)}) {
        code.DestroyWindow();
        ASSERT_TRUE(code.Create(&parent, CRect(CPoint(10, 10), size)));
        for (unsigned seed = 1; seed <= 60; ++seed) {
            std::srand(seed);
            code.NewCode();
            const std::string digits = code.GetCode();
            // The same fonts again (after the code's own draw) with placeholders that show no digit;
            // what they draw (an underline's stub) is the ground each digit is told apart from.
            const auto picture = [&](const std::string& shown) {
                std::srand(seed);
                std::rand();
                code.SetCode(shown);
                return Snapshot(code);
            };
            const std::string none = "\x01\x01\x01\x01";
            const QImage ground = picture(none);
            QRect boxes[4];
            for (int i = 0; i < 4; ++i) {
                std::string alone = none;
                alone[static_cast<size_t>(i)] = digits[static_cast<size_t>(i)];
                int darkest = 255;
                boxes[i] = InkBox(picture(alone), ground, &darkest);
                ASSERT_FALSE(boxes[i].isEmpty()) << seed << " " << i;
                EXPECT_GE(boxes[i].left(), 1) << seed << " " << i;
                EXPECT_GE(boxes[i].top(), 1) << seed << " " << i;
                EXPECT_LE(boxes[i].right(), size.cx - 2) << seed << " " << i;
                EXPECT_LE(boxes[i].bottom(), size.cy - 2) << seed << " " << i;
                EXPECT_GE(boxes[i].height(), 8) << "too small to read: " << seed << " " << i;
                EXPECT_LE(darkest, 130) << "too pale: " << seed << " " << i;
            }
            for (int i = 0; i < 3; ++i)
                EXPECT_LT(boxes[i].right(), boxes[i + 1].left())
                    << "digits " << i << " and " << i + 1 << " of seed " << seed;
        }
    }
}

namespace {
// Each digit six times over in the fonts and tilts codes get, one row a digit, in pictures of the
// registration dialog's size, drawn four times larger for the eye.
QImage DigitSheet(CVerifyCodeCtrl& code, const CSize& size)
{
    constexpr int kColumns = 6, kScale = 4;
    QImage sheet(kColumns * size.cx * kScale, 10 * size.cy * kScale, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int digit = 0; digit < 10; ++digit)
        for (int column = 0; column < kColumns; ++column) {
            std::srand(static_cast<unsigned>(digit * 100 + column + 1));
            code.SetCode(std::string(4, static_cast<char>('0' + digit)));
            painter.drawImage(
                QRect(column * size.cx * kScale, digit * size.cy * kScale, size.cx * kScale, size.cy * kScale),
                Snapshot(code));
        }
    return sheet;
}

// How far the ink between two columns leans from upright, in degrees, positive with its top to the
// left (as the tilt turns it): the long axis of the ink, each pixel weighted by how dark it is.
double Lean(const QImage& shot, int left, int right)
{
    double weight = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = 1; y < shot.height() - 1; ++y)
        for (int x = std::max(left, 1); x < std::min(right, shot.width() - 1); ++x) {
            const COLORREF c = PixelAt(shot, x, y);
            const double w = 255 - qGray(GetRValue(c), GetGValue(c), GetBValue(c));
            weight += w;
            sx += w * x;
            sy += w * y;
            sxx += w * x * x;
            syy += w * y * y;
            sxy += w * x * y;
        }
    if (weight == 0)
        return 0;
    const double mx = sx / weight, my = sy / weight;
    const double vx = sxx / weight - mx * mx, vy = syy / weight - my * my, cxy = sxy / weight - mx * my;
    // The long axis from the vertical: y grows downwards, so a top leaning left has x and y growing together.
    return 0.5 * std::atan2(2 * cxy, vy - vx) * 180 / M_PI;
}
}  // namespace

// The tilt is bounded so that every digit reads as itself: a 7 tilted by a third of a right angle
// reads as a 1, and a 9 as a 0. Upright plain ones (no italic, no underline) show the tilt the
// picture has: none leans further than the bound, and the digits still lean. The sheet of all ten
// digits goes to build/shots/controls for the eye.
TEST_F(VerifyCodeTest, DigitsLeanNoFurtherThanTheyStayLegible)
{
    const CSize size(57, 21);
    ASSERT_TRUE(code.Create(&parent, CRect(CPoint(10, 10), size)));
    const QString folder = QCoreApplication::applicationDirPath() + "/../shots/controls";
    QDir().mkpath(folder);
    EXPECT_TRUE(DigitSheet(code, size).save(folder + "/verify-code-digits.png"));

    double most = 0;
    int measured = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::srand(seed);
        code.SetCode("1111");
        const QImage shot = Snapshot(code);
        const double cell = (size.cx - 4) / 4.0;
        for (int i = 0; i < 4; ++i) {
            LOGFONT font{};
            ASSERT_TRUE(code.GetCharFont(i).GetLogFont(&font));
            EXPECT_LE(font.lfEscapement, kMostTilt) << seed << " " << i;
            if (font.lfItalic || font.lfUnderline)
                continue;
            const double lean = Lean(shot, static_cast<int>(2 + cell * i), static_cast<int>(2 + cell * (i + 1)));
            // A one's flag and foot lean its ink up to some 6 degrees more than its tilt.
            EXPECT_LE(lean, kMostTilt / 10.0 + 7)
                << "seed " << seed << " digit " << i << ", tilt " << font.lfEscapement / 10.0;
            EXPECT_GE(lean, -2) << "seed " << seed << " digit " << i;
            most = std::max(most, lean);
            ++measured;
        }
    }
    EXPECT_GT(measured, 60);
    EXPECT_GT(most, 8) << "the digits are still tilted";
}
