// The own player card: its lines, colours, icons and tooltips for members, lapsed members and others,
// the coin line's name by area, the avatar's click, the membership line's addresses, refreshes and
// the machine lock.
#include "PanelFixture.h"

#include "lobby/core/MainDialog.h"
#include "lobby/rooms/page/PlayerInfoDlg.h"
#include "platform/browser/WebAddress.h"
#include "platform/draw/AvatarMap.h"
#include "platform/draw/DrawingHelpers.h"
#include "tests/support/TestCanvas.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kAvatar = 77;  // a number the test's avatar takes in the process-wide table
// The places of the three value lines on the card. ExpectedLine draws into them and SameArea
// compares one at a time.
const CRect kBeanRect{107, 39, 228, 55};
const CRect kCoinRect{237, 39, 358, 55};
const CRect kCharmRect{107, 61, 228, 77};

// Keeps the reported ids in order, so a test can also see that nothing was reported.
struct CommandSink : IButtonClickSink {
    void OnButtonClick(int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

// Open puts a player into the process-wide record and builds the card on it; the tests then read
// the card's child windows and compare its picture with one drawn by ExpectedLine. The avatar
// table and the address opener are process-wide too.
class PlayerCardTest : public PanelTest {
protected:
    void SetUp() override
    {
        // Comes first, because it writes the default skin from which the images below are loaded.
        PanelTest::SetUp();
        auto strip = std::make_unique<CImage>();
        ASSERT_TRUE(LoadImageFile(strip.get(), Resource("ico.png").c_str(), true));
        CAvatarMap::Instance().Add(301, std::move(strip));
        QImage avatar(128, 128, QImage::Format_RGB32);
        // One plain colour, so a single pixel tells whether the avatar covers that spot.
        avatar.fill(QColor(0x20, 0xA0, 0x40));
        const std::string path = m_folder.Path() + "avatar.png";
        ASSERT_TRUE(avatar.save(QString::fromStdString(path)));
        auto image = std::make_unique<CImage>();
        // Load reports success as 0.
        ASSERT_TRUE(image->Load(path.c_str()) == 0 && !image->IsNull());
        CAvatarMap::Instance().Add(kAvatar, std::move(image));
        // The opener holds a pointer to this fixture, which is why TearDown has to take it out
        // again. No browser is started; the addresses are just collected.
        SetWebAddressOpener([this](const std::string& address) { m_opened.push_back(address); });
    }
    void TearDown() override
    {
        // The card must be gone before the base class destroys its parent window.
        m_card.reset();
        SetWebAddressOpener(nullptr);
        PanelTest::TearDown();
    }

    // The defaults of the money and charm fields are what the value lines show: coin3 is the
    // number in the bean line and coin2 the one in the coin line. memberleftdays below zero means
    // the membership ended that many days ago, or that there was none.
    static RoomPlayer Player(int32_t identity, int32_t memberleftdays, int32_t areaid = 1)
    {
        RoomPlayer self;
        std::snprintf(self.base.nickname, sizeof self.base.nickname, "%s", "棋手一");
        self.base.clientavatar = kAvatar;
        self.base.identity = identity;
        self.base.memberleftdays = memberleftdays;
        self.base.memberdays = 120;
        self.value.coin2 = 500;
        self.value.coin3 = 20000;
        self.value.charm = 7;
        self.areaid = areaid;
        self.numberid = 10001;
        return self;
    }

    // The card of the player, made as the main window makes it.
    CPlayerInfoDlg& Open(const RoomPlayer& self)
    {
        // The record is set before the card is built, so the card starts with this player.
        g_localPlayer.SetSelf(self);
        // Replaces the card of an earlier Open, so a reference returned by that call is no longer
        // valid.
        m_card = std::make_unique<CPlayerInfoDlg>();
        m_card->SetCommandSink(&m_sink);
        EXPECT_TRUE(m_card->Create(CPlayerInfoDlg::IDD, &m_parent));
        m_card->SetBackground(Resource("plaerinfo.png").c_str());
        // The same 364 by 101 as the canvas in ExpectedLine, so both pictures share their
        // coordinates.
        m_card->MoveWindow(0, 0, 364, 101);
        m_card->ShowWindow(SW_SHOW);
        Shot();  // painted once: the nickname and the icons are placed
        return *m_card;
    }
    QImage Shot() { return m_card->GetWidget()->grab().toImage(); }

    // The card's picture of a value line, drawn again from the line's text: its background, then
    // the text in the card's value font (9 points "宋体", weight 100).
    QImage ExpectedLine(const char* text, COLORREF colour)
    {
        Canvas canvas(364, 101, RGB(255, 255, 255));
        CImage background;
        LoadImageFile(&background, Resource("plaerinfo.png").c_str(), true);
        background.AlphaBlend(&canvas.dc, 0, 0);
        CFont font;
        // 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels; the minus sign asks for the
        // height of the characters and not of the line cell.
        font.CreateFont(-12, 0, 0, 0, 100, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
        // Puts the same text into all three places, so the caller is free to compare whichever
        // line it means; the other two are not looked at.
        for (const CRect& line : {kBeanRect, kCoinRect, kCharmRect})
            DrawTextTransparent(&canvas.dc, line, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, text, colour,
                                &font);
        // A deep copy, because the canvas and its image end with this function.
        return canvas.dc.GetImage()->copy();
    }
    static bool SameArea(const QImage& a, const QImage& b, const CRect& area)
    {
        // The right and bottom edges do not belong to the area, and the mask leaves the alpha byte
        // out of the comparison.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                    return false;
        return true;
    }
    // Counts exact matches only. Pixels blended with the background do not count, so the callers
    // ask for more than a few and not for an exact number. COLORREF and QRgb order red and blue
    // differently, hence the conversion by component.
    static int CountColour(const QImage& shot, const CRect& area, COLORREF colour)
    {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += (shot.pixel(x, y) & 0xFFFFFF) ==
                    (qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)) & 0xFFFFFF);
        return count;
    }
    static CRect ChildRect(CWnd& child)
    {
        CRect rect;
        // The window's place comes in screen coordinates and is turned into the parent's, in which
        // the card's pictures are measured.
        child.GetWindowRect(&rect);
        child.GetParent()->ScreenToClient(&rect);
        return rect;
    }

    // Declared before the card, which keeps its address, so it is destroyed after it.
    CommandSink m_sink;
    std::unique_ptr<CPlayerInfoDlg> m_card;
    std::vector<std::string> m_opened;
};

// icon says whether a badge is shown at all, vipBadge whether it is the gold one; a lapsed member
// has the first without the second.
struct MembershipCase {
    const char* name;
    int32_t identity;
    int32_t memberleftdays;
    COLORREF nickname;
    bool icon;
    bool vipBadge;
    const char* tip;
    const char* line;
    const char* opens;
};

// Identity 2 with 30 days left is a member, identity 2 with -3 has lapsed and reads as 3 days in
// the tooltip, and identity 0 has no membership.
TEST_F(PlayerCardTest, MembersLapsedMembersAndOthersGetTheirColoursIconsTooltipsAndLinks)
{
    const MembershipCase cases[] = {
        {"member", 2, 30, CPlayerInfoDlg::kMemberColour, true, true, "您已成为会员120天，距离会员到期还有30天。",
         "欢迎您尊贵的会员", "http://hall.example/vip"},
        {"lapsed", 2, -3, CPlayerInfoDlg::kPlainColour, true, false,
         "您已失去会员资格3天，马上开通会员即享众多贴心特权。", "加入会员即享众多贴心功能", "http://hall.example/join"},
        {"plain", 0, -1, CPlayerInfoDlg::kPlainColour, false, false, "您还不是会员,无法畅享众多贴心特权",
         "加入会员即享众多贴心功能", "http://hall.example/join"},
    };
    for (const MembershipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The opener adds to this list across the cases, and each case expects exactly one
        // address.
        m_opened.clear();
        CPlayerInfoDlg& card = Open(Player(c.identity, c.memberleftdays));
        const QImage shot = Shot();
        const CRect name = card.NicknameRect();
        EXPECT_EQ(name.TopLeft(), CPoint(88, 14));
        EXPECT_GT(name.Width(), 30);
        EXPECT_GT(CountColour(shot, name, c.nickname), 10) << "the nickname's colour";

        EXPECT_EQ(card.IdentityIcon().IsWindowVisible() != FALSE, c.icon);
        const CRect icon = ChildRect(card.IdentityIcon());
        const CRect level = ChildRect(card.LevelIcons());
        if (c.icon) {
            // The badge stands 3 pixels right of the name and 3 above its top; with the name at
            // (88, 14) its top is 11.
            EXPECT_EQ(icon.TopLeft(), CPoint(name.right + 3, name.top - 3));
            EXPECT_EQ(level.TopLeft(), CPoint(name.right + icon.Width() + 5, name.top));
            const QColor badge = shot.pixelColor(icon.left + 3, icon.top + 8);
            // In gold, red is far above blue, while in grey the two are close, so a distance of 60
            // separates the badges.
            EXPECT_EQ(badge.red() > badge.blue() + 60, c.vipBadge) << "gold badge for a member, grey otherwise";
        } else {
            // Without a badge the level icons move up into its place.
            EXPECT_EQ(level.TopLeft(), CPoint(name.right + 3, name.top - 3));
        }
        EXPECT_EQ(TipText(card.Tooltip(), &card.IdentityIcon()), c.tip);
        EXPECT_EQ(TipText(card.Tooltip(), &card.LevelIcons()), ActivityText());

        std::string line;
        card.MemberLink().GetWindowText(line);
        EXPECT_EQ(line, c.line);
        // The press alone opens the address; no release is sent.
        card.MemberLink().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(m_opened, std::vector<std::string>{c.opens});
    }
}

// The area number decides the coin's name, here 430000 against 1, while the amount stays 500.
TEST_F(PlayerCardTest, TheValueLinesShowBeansCoinsByTheAreasNameAndCharm)
{
    struct AreaCase {
        int32_t areaid;
        const char* coin;
    };
    for (const AreaCase& c : {AreaCase{430000, "楚  币：500"}, AreaCase{1, "金  币：500"}}) {
        SCOPED_TRACE(c.areaid);
        Open(Player(0, -1, c.areaid));
        const QImage shot = Shot();
        // Compares whole rectangles pixel by pixel, so text, font, colour and position are all
        // checked at once.
        EXPECT_TRUE(SameArea(shot, ExpectedLine("欢乐豆：20000", CPlayerInfoDlg::kPlainColour), kBeanRect));
        EXPECT_TRUE(SameArea(shot, ExpectedLine(c.coin, CPlayerInfoDlg::kPlainColour), kCoinRect));
        EXPECT_TRUE(SameArea(shot, ExpectedLine("魅  力：7", CPlayerInfoDlg::kCharmColour), kCharmRect));
    }
}

TEST_F(PlayerCardTest, ARefreshShowsTheNewBalanceMembershipAndLevel)
{
    CPlayerInfoDlg& card = Open(Player(0, -1));
    EXPECT_FALSE(card.IdentityIcon().IsWindowVisible());
    // No experience gives a level of one digit, so this is the width of a single icon.
    const int oneLevelIcon = ChildRect(card.LevelIcons()).Width();

    RoomPlayer richer = Player(2, 10);
    richer.value.coin3 = 19700;
    int32_t experience = 0;
    // Looks for the first multiple of 100 whose level has two digits, so the test does not depend
    // on where the level steps lie.
    while (LevelIconText(LevelFromExperience(experience)).size() < 2)
        experience += 100;
    richer.value.experience = experience;
    // The messages below carry no data, so the new record has to be in place before they are sent.
    g_localPlayer.SetSelf(richer);
    EXPECT_EQ(card.SendMessage(DialogMessage::kRefreshValues), 1);
    EXPECT_EQ(card.SendMessage(DialogMessage::kUpdateTooltips), 1);

    const QImage shot = Shot();
    EXPECT_TRUE(SameArea(shot, ExpectedLine("欢乐豆：19700", CPlayerInfoDlg::kPlainColour), kBeanRect));
    EXPECT_GT(CountColour(shot, card.NicknameRect(), CPlayerInfoDlg::kMemberColour), 10);
    EXPECT_TRUE(card.IdentityIcon().IsWindowVisible());
    const CRect icon = ChildRect(card.IdentityIcon());
    const QColor badge = shot.pixelColor(icon.left + 3, icon.top + 8);
    EXPECT_GT(badge.red(), badge.blue() + 60) << "the member's badge";
    // Two digits are two icons, so the window must have grown to twice the width.
    EXPECT_EQ(ChildRect(card.LevelIcons()).Width(), 2 * oneLevelIcon) << "the new level's icons";
    EXPECT_EQ(TipText(card.Tooltip(), &card.IdentityIcon()), "您已成为会员120天，距离会员到期还有10天。");
    EXPECT_EQ(TipText(card.Tooltip(), &card.LevelIcons()), ActivityText());
    std::string line;
    card.MemberLink().GetWindowText(line);
    EXPECT_EQ(line, "欢迎您尊贵的会员");
}

// A new nickname moves the icons after it as soon as the card hears of it, not while the card
// paints (a window moved during its parent's paint showed only a sliver of itself), and the paint
// leaves them where they are.
TEST_F(PlayerCardTest, ANewNicknameMovesTheIconsBeforeTheCardPaints)
{
    CPlayerInfoDlg& card = Open(Player(2, 10));
    const CRect shortName = card.NicknameRect();
    RoomPlayer renamed = Player(2, 10);
    std::snprintf(renamed.base.nickname, sizeof renamed.base.nickname, "%s", "大话西游的棋手");
    g_localPlayer.SetSelf(renamed);
    EXPECT_EQ(card.SendMessage(DialogMessage::kRefreshValues), 1);
    EXPECT_GT(card.NicknameRect().Width(), shortName.Width()) << "the new name measured";
    // Measured after the message and before any new picture is taken; the same places are expected
    // once Shot has painted.
    const CRect badge = ChildRect(card.IdentityIcon()), level = ChildRect(card.LevelIcons());
    EXPECT_GT(badge.left, card.NicknameRect().right);
    EXPECT_GT(level.left, badge.right);
    Shot();
    EXPECT_EQ(ChildRect(card.IdentityIcon()), badge) << "moved while painting";
    EXPECT_EQ(ChildRect(card.LevelIcons()), level) << "moved while painting";
}

TEST_F(PlayerCardTest, TheAvatarIsDrawnInItsSquareAndAClickOnItReportsTheCommand)
{
    CPlayerInfoDlg& card = Open(Player(0, -1));
    const QImage shot = Shot();
    const QRgb green = qRgb(0x20, 0xA0, 0x40) & 0xFFFFFF;
    // The square runs from 11 to 74 in both directions, 64 pixels a side, half the size of the
    // 128-pixel avatar. The pixels just outside both corners must not be green.
    EXPECT_EQ(shot.pixel(11, 11) & 0xFFFFFF, green);
    EXPECT_EQ(shot.pixel(74, 74) & 0xFFFFFF, green);
    EXPECT_NE(shot.pixel(75, 75) & 0xFFFFFF, green);
    EXPECT_NE(shot.pixel(10, 10) & 0xFFFFFF, green);

    card.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50));
    // Only two pixels right of the square's last column, yet this press must report nothing.
    card.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(76, 40));
    EXPECT_TRUE(m_sink.ids.empty());
    card.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
    EXPECT_EQ(m_sink.ids, std::vector<int>{CPlayerInfoDlg::kAvatarCommand});
    // Enter and Escape close nothing.
    card.SendMessage(WM_COMMAND, IDOK);
    card.SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_TRUE(card.IsWindowVisible());
}

TEST_F(PlayerCardTest, ALockResultFlipsTheMachineLockOnlyWhenItSucceeded)
{
    CPlayerInfoDlg& card = Open(Player(0, -1));
    // A result other than 0 is a failure: the lock stays open and the answer is 1. Result 0 flips
    // the lock and answers 0.
    EXPECT_EQ(card.SendMessage(DialogMessage::kToggleMachineLock, 5), 1);
    EXPECT_FALSE(card.GetMachineLock());
    EXPECT_EQ(card.SendMessage(DialogMessage::kToggleMachineLock, 0), 0);
    EXPECT_TRUE(card.GetMachineLock());
    card.SetMachineLock(true);
    // A true return means the toggle failed, so the lock that was just set is still set.
    EXPECT_TRUE(card.ToggleMachineLock(3));
    EXPECT_TRUE(card.GetMachineLock());
}

TEST_F(PlayerCardTest, AMembersCardIsShotForTheEye)
{
    // The width is read before the next Open destroys this card.
    const int oneLevelIcon = ChildRect(Open(Player(2, 30)).LevelIcons()).Width();  // no experience: level 1
    RoomPlayer member = Player(2, 30);
    member.value.experience = 4000;
    CPlayerInfoDlg& card = Open(member);
    const QImage shot = Shot();
    SaveShot(shot, "player-card-member.png");
    // A member's card at a glance: the nickname in the member's colour, the gold badge after it,
    // the level's icons after that (4000 points: as many as the level's digits), the member's line.
    EXPECT_GT(CountColour(shot, card.NicknameRect(), CPlayerInfoDlg::kMemberColour), 10);
    const CRect icon = ChildRect(card.IdentityIcon());
    const QColor badge = shot.pixelColor(icon.left + 3, icon.top + 8);
    EXPECT_GT(badge.red(), badge.blue() + 60) << "the member's badge";
    const size_t icons = LevelIconText(LevelFromExperience(4000)).size();
    // With a single icon the width check below could not tell a right count from a window that
    // never grew.
    ASSERT_GT(icons, 1u);
    EXPECT_EQ(ChildRect(card.LevelIcons()).Width(), static_cast<int>(icons) * oneLevelIcon);
    EXPECT_GT(ChildRect(card.LevelIcons()).left, icon.right);
    std::string line;
    card.MemberLink().GetWindowText(line);
    EXPECT_EQ(line, "欢迎您尊贵的会员");

    // Where the level's glyphs and the badge are clear, the card's own picture shows: no square of
    // another colour behind the stars or round the badge.
    const QImage ground = ExpectedLine("", 0);
    const QImage strip(QString::fromStdString(Resource("ico.png")));
    const QImage vip(QString::fromStdString(Resource("Identity/vip.png")));
    ASSERT_FALSE(strip.isNull());
    ASSERT_FALSE(vip.isNull());
    // The strip holds 14 glyphs of equal width side by side.
    const int glyphWidth = strip.width() / 14;
    const std::string levelText = card.LevelIcons().GetText();
    const CRect level = ChildRect(card.LevelIcons());
    // Counts the compared pixels, so that loops that skip everything cannot pass unnoticed.
    int clear = 0;
    for (int y = 0; y < level.Height(); ++y)
        for (int x = 0; x < level.Width(); ++x) {
            // The column picks the digit and the digit picks the glyph. If glyphs were 10 wide, x
            // = 13 would be column 3 of the second digit's glyph.
            const int digit = levelText[static_cast<size_t>(x / glyphWidth)] - '0';
            // Only fully transparent pixels must show the ground unchanged; the others cover it or
            // blend with it.
            if (qAlpha(strip.pixel(digit * glyphWidth + x % glyphWidth, y)) != 0)
                continue;
            ++clear;
            ASSERT_EQ(shot.pixel(level.left + x, level.top + y) & 0xFFFFFF,
                      ground.pixel(level.left + x, level.top + y) & 0xFFFFFF)
                << "behind the level's glyphs at " << x << "," << y;
        }
    // The same check for the badge, against the transparent pixels of its own image.
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x)
            if (qAlpha(vip.pixel(x, y)) == 0) {
                ++clear;
                ASSERT_EQ(shot.pixel(icon.left + x, icon.top + y) & 0xFFFFFF,
                          ground.pixel(icon.left + x, icon.top + y) & 0xFFFFFF)
                    << "round the badge at " << x << "," << y;
            }
    EXPECT_GT(clear, 100);
}

}  // namespace
