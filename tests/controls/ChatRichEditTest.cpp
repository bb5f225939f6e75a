// The rich edit and the room's chat view: positions of text, pictures and links, formats, the
// link notation, plain text, and a click on a link reaching the sink.
#include "tests/controls/SkinFixture.h"

#include "controls/ChatRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <set>

namespace {
// Stands in for the chat window as the view's link sink. It keeps the clicks in order, so a test
// can compare the whole list and also catch a click that should not have been reported.
class CLinkRecorder : public IChatLinkSink {
public:
    void OnLinkClick(int cpMin, int cpMax, int data, std::string text) override
    {
        clicks.push_back({cpMin, cpMax, data, text});
    }
    struct Click {
        int cpMin, cpMax, data;
        std::string text;
        // Lets EXPECT_EQ compare whole vectors of clicks field by field.
        bool operator==(const Click&) const = default;
    };
    std::vector<Click> clicks;
};

// Gives each test a read-only chat view with an icon strip, a sink and a font. The view holds
// plain pointers to the icons and the sink, so both are fixture members rather than locals of
// SetUp.
class ChatRichEditTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        ASSERT_TRUE(parent.CreateTop(RECT{0, 0, 420, 300}));
        ASSERT_TRUE(view.Create(&parent, 1234, RECT{0, 0, 400, 280},
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                                    ES_READONLY | ES_WANTRETURN));
        // Room for 17 pictures of 42 x 16, so the valid icon indices run from 0 to 16, the highest
        // that KindIcon is expected to give below.
        ASSERT_TRUE(icons.Create(42, 16, ILC_COLOR24 | ILC_MASK, 17, 1));
        HBITMAP strip = LoadBitmapFile(Resource("msg.bmp").c_str(), 0);
        ASSERT_NE(strip, nullptr);
        // Magenta pixels become the transparent ones. The list takes its own copy of the strip,
        // which is why the bitmap can be deleted straight afterwards.
        ImageList_AddMasked(icons, strip, 0xFF00FF);
        ::DeleteObject(strip);
        view.m_pImageList = &icons;
        view.SetSink(&sink);
        LOGFONT logFont{};
        logFont.lfHeight = -200;  // as a 150-point font describes itself
        CFont::FillLogFontFace(&logFont, "宋体");
        font.CreateFontIndirect(&logFont);
    }
    // An end of -1 means up to the end of the text.
    std::string All() { return view.GetTextRange(0, -1); }
    // Clicks at the middle of a character position, as the mouse would.
    void ClickAt(int position)
    {
        QTextEdit* edit = view.GetTextEdit();
        QTextCursor cursor(edit->document());
        cursor.setPosition(position);
        // The caret rectangle is in viewport coordinates, so the events must go to the viewport
        // and not to the edit itself.
        QRect caret = edit->cursorRect(cursor);
        // The caret stands on the left edge of the character; three pixels further right the point
        // is inside it and not on the border with the one before.
        QPoint at(caret.left() + 3, caret.center().y());
        SendMouse(edit->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        // A release reports the buttons still held, so none is passed here.
        SendMouse(edit->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }
    CRecorderWnd parent;
    CRoomChatView view;
    CImageList icons;
    CFont font;
    CLinkRecorder sink;
};

TEST_F(ChatRichEditTest, TheNotationBecomesLinksAtRichEditPositions)
{
    struct Case {
        const char* text;
        std::string shown;  // the view's text afterwards ("\r" ends each line)
        std::vector<ChatLink> links;
    };
    // Positions count characters, not bytes: in the second case 张三 moves the end by 2, from 1 to
    // 3. The part before the first "@" is shown and the part up to the second is kept as the
    // link's text; anything after that is dropped. Without an "@" nothing is shown, yet an empty
    // link remains at 1..1. A closing mark with no opening one before it is ordinary text, as are
    // HTML tags.
    const std::vector<Case> cases{
        {"hello", "hello\r", {}},
        {"a<$张三@1001@$>b", "a张三b\r", {{1, 3, 0x7D7D7D, "1001"}}},
        {"x<$no at sign$>y", "xy\r", {{1, 1, 0x7D7D7D, ""}}},
        {"<$one@$>", "one\r", {{0, 3, 0x7D7D7D, ""}}},
        {"q<$s@t@ignored$>", "qs\r", {{1, 2, 0x7D7D7D, "t"}}},
        {"$> before <$a@b@$>", "$> before a\r", {{10, 11, 0x7D7D7D, "b"}}},
        {"<a href=\"x\">y</a> <b>", "<a href=\"x\">y</a> <b>\r", {}},
        {"<$丂x@http://a.b/@$>", "丂x\r", {{0, 2, 0x7D7D7D, "http://a.b/"}}},  // "丂" ends in 0x40, an "@"
    };
    for (const Case& c : cases) {
        // A new control for each case makes positions start at 0 and leaves only that case's links
        // in the list.
        CChatRichEdit fresh;
        ASSERT_TRUE(fresh.Create(&parent, 5, RECT{0, 0, 300, 100}, WS_CHILD | ES_MULTILINE | ES_READONLY));
        // Kind 0x3 has no icon, so no picture shifts the expected positions.
        fresh.AppendText(0x3, c.text, font, RGB(1, 2, 3));
        EXPECT_EQ(fresh.GetTextRange(0, -1), c.shown) << c.text;
        // Must stop the test on a mismatch, because the loop below indexes both lists by the
        // expected count.
        ASSERT_EQ(fresh.GetLinks().size(), c.links.size()) << c.text;
        for (size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_EQ(fresh.GetLinks()[i].cpMin, c.links[i].cpMin) << c.text;
            EXPECT_EQ(fresh.GetLinks()[i].cpMax, c.links[i].cpMax) << c.text;
            EXPECT_EQ(fresh.GetLinks()[i].data, c.links[i].data) << c.text;
            EXPECT_EQ(fresh.GetLinks()[i].text, c.links[i].text) << c.text;
        }
    }
}

// A server may send lines without end: the view keeps its last lines, their links still at their
// text, and one picture per kind however many lines show it.
TEST_F(ChatRichEditTest, AFloodOfLinesKeepsTheLastLinesTheirLinksAndOnePicturePerKind)
{
    constexpr int kFlood = 5000;
    for (int i = 0; i < kFlood; ++i)
        view.AppendMessage(i % 2 ? 0x1 : 0x2, "p：", "line" + std::to_string(i) + " <$go@" + std::to_string(i) + "@$>",
                           font, 0, 0);
    QTextDocument* document = view.GetTextEdit()->document();
    // The last line's ending leaves an empty paragraph at the bottom, which is not a message.
    const int lines = document->blockCount() - 1;
    EXPECT_GE(lines, CChatRichEdit::kMaxLines);
    // The view may run up to a quarter over its limit, so it need not trim at each append.
    EXPECT_LE(lines, CChatRichEdit::kMaxLines + CChatRichEdit::kMaxLines / 4);
    // Every message carries one link, so equal counts show that the links of removed lines went
    // with them.
    ASSERT_EQ(view.GetLinks().size(), static_cast<size_t>(lines));
    EXPECT_EQ(view.GetLinks().back().text, std::to_string(kFlood - 1));
    // Removing lines at the top moves all later text towards 0. A link whose positions were not
    // moved by the same amount would read something other than "go" here.
    for (const ChatLink& link : view.GetLinks())
        ASSERT_EQ(view.GetTextRange(link.cpMin, link.cpMax), "go");
    EXPECT_TRUE(
        document->lastBlock().previous().text().contains(QString::fromStdString("line" + std::to_string(kFlood - 1))));

    // Lines alternate between kinds 0x1 and 0x2. Each picture in the document names its image
    // resource, and the set folds repeated names, so two names remain however many lines were
    // kept.
    std::set<QString> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto part = block.begin(); !part.atEnd(); ++part)
            if (part.fragment().charFormat().isImageFormat())
                pictures.insert(part.fragment().charFormat().toImageFormat().name());
    EXPECT_EQ(pictures.size(), 2u) << "one per kind";
}

TEST_F(ChatRichEditTest, IconsAreOneCharacterAndOnlyKindsWithAnImageHaveOne)
{
    view.AppendText(0x3, "none", font, 0);  // no icon for a combination
    EXPECT_EQ(view.GetTextLength(), 5);
    view.AppendMessage(0x1, "张三：", "hi", font, RGB(0, 0, 255), RGB(255, 0, 0));
    // Five characters from the first line ("none" and its line end), one for the picture, three
    // for the sender, and three for "hi" with its line end.
    EXPECT_EQ(view.GetTextLength(), 5 + 1 + 3 + 3);
    EXPECT_EQ(view.GetTextRange(5, 6), " ");  // the picture
    EXPECT_EQ(view.GetTextRange(6, 9), "张三：");
    struct Kind {
        int kind;
        int icon;
    };
    // An index of -1 means no icon, which holds for 0 and for the combined kind 0x3. The index
    // does not follow the order of the bits, so each pair is spelled out.
    for (const Kind& k :
         std::vector<Kind>{{0x1, 0}, {0x2, 16}, {0x8, 10}, {0x40, 2}, {0x2000000, 3}, {0x3, -1}, {0, -1}, {0x4000, 1}})
        EXPECT_EQ(CChatRichEdit::KindIcon(k.kind), k.icon) << k.kind;

    // Sender and text keep their own colours; the font's height is taken as twips.
    view.SetSel(7, 7);
    // Position 7 lies inside the sender (6..9) and position 10 inside "hi" (9..11). The characters
    // on both sides share a colour, so it does not matter which one an empty selection reports.
    CHARFORMAT2 format{};
    view.GetSelectionCharFormat(format);
    EXPECT_EQ(format.crTextColor, RGB(0, 0, 255));
    // At 15 twips a pixel, 200 twips are 13.3 pixels. The height is kept as 13 whole pixels and
    // reads back as 13 x 15 = 195.
    EXPECT_EQ(format.yHeight, 195);  // 200 twips, 13 pixels
    view.SetSel(10, 10);
    view.GetSelectionCharFormat(format);
    EXPECT_EQ(format.crTextColor, RGB(255, 0, 0));
}

TEST_F(ChatRichEditTest, AClickOnALinkGivesTheSinkItsRecordAndOtherTextNothing)
{
    parent.ShowWindow(SW_SHOW);
    view.AppendText(0x1, "see <$张三@1001@$> now", font, RGB(0, 0, 0));
    view.AppendText(0x1, "plain line", font, RGB(0, 0, 0));
    // Lets the posted scroll and the layout settle before caret rectangles are turned into click
    // points.
    PumpFor(20);
    ASSERT_EQ(view.GetLinks().size(), 1u);
    const ChatLink link = view.GetLinks()[0];
    EXPECT_EQ(link.cpMin, 5);  // after the picture and "see "
    EXPECT_EQ(link.cpMax, 7);
    ClickAt(link.cpMin);
    ClickAt(2);  // "see"
    // The first line takes 1 + 4 + 2 + 4 characters and its line end, so 12 is the picture that
    // opens the second line.
    ClickAt(12);  // the second line
    std::vector<CLinkRecorder::Click> want{{5, 7, 0x7D7D7D, "1001"}};
    EXPECT_EQ(sink.clicks, want);
    // Cleared and written again: only the new link answers at the same place.
    view.SetWindowText("");
    // The records must go with the text. The next link takes the same positions 5..7, and a record
    // left over would answer with "1001".
    EXPECT_TRUE(view.GetLinks().empty());
    view.AppendText(0x1, "see <$李四@2002@$> now", font, RGB(0, 0, 0));
    PumpFor(20);
    ClickAt(5);
    want.push_back({5, 7, 0x7D7D7D, "2002"});
    EXPECT_EQ(sink.clicks, want);
    // What follows a link is not a link.
    view.SetSel(8, 8);
    // Position 8 is inside " now"; cpMax is exclusive, so the link's format has to stop before 7.
    CHARFORMAT2 format{};
    view.GetSelectionCharFormat(format);
    EXPECT_EQ(format.dwEffects & CFE_LINK, 0u);
}

TEST_F(ChatRichEditTest, AppendsScrollToTheEndOnceThePostedScrollArrives)
{
    parent.ShowWindow(SW_SHOW);
    for (int i = 0; i < 60; ++i)
        view.AppendText(0x1, "line " + std::to_string(i), font, RGB(0, 0, 0));
    QScrollBar* bar = view.GetTextEdit()->verticalScrollBar();
    // Without a scroll range the value would equal the maximum from the start and the final check
    // would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    view.AppendText(0x1, "last", font, RGB(0, 0, 0));
    // The scroll is posted, not done inside AppendText, so messages must be pumped before the bar
    // moves.
    EXPECT_TRUE(PumpUntil([&] { return bar->value() == bar->maximum(); }));
}
TEST_F(ChatRichEditTest, AViewWithIconsColoursAndALinkIsShotForTheEye)
{
    parent.ShowWindow(SW_SHOW);
    CFont small;
    LOGFONT logFont{};
    logFont.lfHeight = -180;
    CFont::FillLogFontFace(&logFont, "宋体");
    small.CreateFontIndirect(&logFont);
    // Colours are COLORREF values with red in the lowest byte: 0xFF is pure red, and 0x0958FF
    // below is an orange with red 0xFF.
    view.AppendText(0x1, "欢迎来到斗地主新手一区，请文明游戏。", small, 0xFF);
    view.AppendMessage(0x8, "张三：", "有人一起玩吗？", small, 0x000000, 0x0958FF);
    view.AppendMessage(0x10, "李四：", "来了，<$第3桌@1003@$> 等你", small, 0x000000, 0x8B4513);
    view.AppendText(0x4000, "系统：<a href=\"x\">这不是链接</a>", small, 0x4A4A4A);
    view.AppendMessage(0x40, "王五：", "see <$the rules@https://example.org/rules@$> first", small, 0x000000, 0x2E8B57);
    view.AppendText(0x10000, "赵六送给张三一束鲜花", small, 0xC060D0);
    view.AppendText(0x100000, "张三祝福大家新年快乐！", small, 0x1717FA);
    PumpFor(50);
    const QImage shot = Snapshot(view);
    const QString folder = QCoreApplication::applicationDirPath() + "/../shots/controls";
    // Saving an image does not create folders, so the path must exist first.
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/chat-view.png"));
    // Only the two <$...@$> names count; the HTML tag makes no link and stays in the text as
    // written.
    EXPECT_EQ(view.GetLinks().size(), 2u);
    EXPECT_NE(All().find("<a href=\"x\">"), std::string::npos);
}
}  // namespace
