// The verification code: its format, its fonts from the random sequence, a new code on a click.
#include "SkinFixture.h"

#include "controls/VerifyCodeCtrl.h"

#include <cstdlib>
#include <ctime>

namespace {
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
        EXPECT_EQ(font.lfEscapement, escapement) << i;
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
