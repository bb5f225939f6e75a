// The table window's layout: the builders that read the game's configuration, resizing, title, pop-ups.
#include "MainDlg.h"

#include <cstdio>

#include "ConfigValues.h"
#include "FullScreenDlg.h"
#include "GameHelpers.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/WindowIcon.h"

namespace {

constexpr UINT kAdvertId = 1000;
constexpr UINT kPropsId = 2000;
constexpr UINT kChatId = 4000;
constexpr UINT kPlayersId = 4660;

// The configured text of a panel group key: "resource.<group><n><suffix>".
std::string GroupKey(const char* group, int number, const char* suffix)
{
    char key[256];
    // GroupKey("advert", 2, ".size") gives "resource.advert2.size", so one configuration can hold
    // several numbered layouts of the same panel.
    std::snprintf(key, sizeof key, "resource.%s%d%s", group, number, suffix);
    return key;
}

}  // namespace

std::string CMainDlg::OptionsFile() const
{
    return MakeModulePath(m_args.gamename + "/moduleset.ini");
}

// The entry has five pieces separated by an apostrophe: text, rectangle, alignment, colour and
// font. With any other number the earlier title settings stay, and SetTitle still applies them.
void CMainDlg::InitTitle()
{
    std::vector<std::string> pieces;
    if (SplitByChar(m_config.GetString("resource.title", "", true), '\'', &pieces) == 5) {
        m_title = pieces[0];
        ParseRect(pieces[1], &m_titleRect);
        m_titleFormat = ParseAlignment(pieces[2]);
        ParseColour(pieces[3], &m_titleColour);
        // The old font must go first, because Attach expects an empty object. If the new font
        // cannot be made the object stays empty, and DrawTitle then passes a null font.
        m_titleFont.DeleteObject();
        if (HFONT font = CreateFontFromSpec(pieces[4]))
            m_titleFont.Attach(font);
    }
    // Colour 0 tells SetTitle to keep the colour that was just read.
    SetTitle(m_title, 0);
}

// Updates both places where the title appears: the text drawn inside the window, through a repaint
// of its rectangle, and the window's caption text. A colour of 0 means no change, and black has
// that same value.
void CMainDlg::SetTitle(const std::string& text, COLORREF colour)
{
    m_title = text;
    if (colour != 0)
        m_titleColour = colour;
    InvalidateRect(&m_titleRect, TRUE);
    SetWindowText(m_title.c_str());
}

void CMainDlg::DrawTitle(CDC* dc)
{
    DrawTextTransparent(dc, m_titleRect, m_titleFormat, m_title.c_str(), m_titleColour,
                        m_titleFont.m_hObject ? &m_titleFont : nullptr);
}

// The last button is always kRestoreButton, hidden at start.
void CMainDlg::InitSystemButtons()
{
    const std::string text = m_config.GetString("resource.buttongroup.system", "", true);
    std::vector<std::string> pieces;
    const int count = SplitByChar(text, ',', &pieces);
    // The list starts with the button count and four group values, followed by one image per
    // button: 3 buttons need 3 + 5 = 8 pieces. On a mismatch no group is made, which is why users
    // of m_systembuttons test it for null.
    if (count <= 5 || count != std::atoi(pieces[0].c_str()) + 5)
        return;
    const int n = count - 5;
    CButtonGroup* group = CreateButtonGroup(this, std::atoi(pieces[2].c_str()), std::atoi(pieces[3].c_str()),
                                            std::atoi(pieces[4].c_str()), std::atoi(pieces[1].c_str()) > 0);
    for (int i = 0; i < n; ++i) {
        HBITMAP image = LoadSkinBitmap(m_skinfolder, pieces[static_cast<size_t>(5 + i)]);
        group->KeepObject(image);
        // The ids run upwards and end at kRestoreButton. With three buttons they are
        // kRestoreButton - 2, kRestoreButton - 1 and kRestoreButton, so a shorter list leaves out
        // the lowest ids.
        group->AddButton(kRestoreButton + 1 - n + i, image, this);
    }
    group->ShowButton(kRestoreButton, false);
    m_systembuttons = group;
}

// Starts the column of panels along the right edge. It sets m_nextTop, and the player, prop and
// chat builders each continue from there, so they must run after this one and in that order.
void CMainDlg::InitAdvert()
{
    const int n = m_args.advertlayout;
    HBITMAP background = LoadSkinBitmap(m_skinfolder, m_config.GetString(GroupKey("advert", n, ".bkgbmp"), "", true));
    const std::string size = m_config.GetString(GroupKey("advert", n, ".size"), "", true);
    const std::string exprect = m_config.GetString(GroupKey("advert", n, ".exprect"), "", true);
    m_advertLink = m_config.GetString(GroupKey("advert", n, ".link"), "", true);
    m_advert = m_factory->MakeAdvertPanel();
    m_advert->Create(this, kAdvertId, background);
    m_nextTop = TopEdge();
    // Without a readable size the panel is created but not placed, and it takes no room in the
    // column. The texts below are added either way.
    if (ParseSize(size, &m_advertSize)) {
        CRect web;
        if (ParseRect(exprect, &web))
            m_advert->SetWebRect(web.left, web.top, web.right, web.bottom);
        CRect client;
        GetClientRect(&client);
        // Panels are aligned to the right: with a client width of 1000, a right edge of 5 and a
        // panel width of 224, the left side is at 771.
        m_advert->Window()->MoveWindow(client.Width() - RightEdge() - m_advertSize.cx, m_nextTop, m_advertSize.cx,
                                       m_advertSize.cy, TRUE);
        m_nextTop += m_advertSize.cy;
        m_advert->SetLink(m_advertLink);
    }
    const COLORREF white = RGB(255, 255, 255);
    m_advert->AddText("排名", CRect(5, 195, 40, 225), 1, white, "宋体,12,0", true);
    m_advert->AddText("参赛", CRect(5, 227, 40, 257), 1, white, "宋体,12,0", true);
    m_advert->AddText("晋级", CRect(110, 227, 145, 257), 1, white, "宋体,12,0", true);
    // The returned items are kept so that their values can be replaced later; OnTimer rewrites the
    // clock item this way on its ticks. The three labels above never change and are not kept.
    m_itemEntrants = m_advert->AddText("--", CRect(45, 227, 105, 257), 1, white, "宋体,13,1", true);
    m_itemPromoted = m_advert->AddText("--", CRect(150, 227, 204, 257), 1, white, "宋体,13,1", true);
    m_itemClock = m_advert->AddText("已开赛 00:00:00", CRect(104, 195, 224, 225), 1, white, "宋体,12,0", true);
    m_itemRank = m_advert->AddImageNumber(CRect(40, 182, 105, 212), 1, m_skinfolder + "number.bmp", 0, true);
}

void CMainDlg::InitPlayerPanel()
{
    const int n = m_args.playerlayout;
    const std::string title0 = m_config.GetString(GroupKey("players", n, ".title0"), "", true);
    const std::string title1 = m_config.GetString(GroupKey("players", n, ".title1"), "", true);
    HBITMAP background = LoadSkinBitmap(m_skinfolder, m_config.GetString(GroupKey("players", n, ".bkgbmp"), "", true));
    const std::string size = m_config.GetString(GroupKey("players", n, ".size"), "", true);
    const std::string scroll = m_config.GetString(GroupKey("players", n, ".scroll"), "", true);
    for (const char* unused : {".font", ".boxrect", ".column", ".icon", ".color"})
        m_config.GetString(GroupKey("players", n, unused), "", true);
    m_players = m_factory->MakePlayerPanel();
    m_players->Create(this, kPlayersId, background);
    // A missing size ends the set-up here: the panel exists, but it has no skin, no titles and no
    // share of the column.
    if (!ParseSize(size, &m_playerSize))
        return;
    CRect client;
    GetClientRect(&client);
    m_players->Window()->MoveWindow(client.Width() - RightEdge() - m_playerSize.cx, m_nextTop, m_playerSize.cx,
                                    m_playerSize.cy, TRUE);
    m_players->Window()->ShowWindow(SW_SHOW);
    m_players->Window()->ShowScrollBar(SB_BOTH, FALSE);
    m_players->SetSkinFolder(m_skinfolder);
    m_players->SetScrollSkin(scroll);
    // Mode 0 uses title1 and mode 2 uses title0. In other modes the panel is placed without a call
    // to Init.
    if (m_args.playmode == 0)
        m_players->Init(title1, this, m_args.playmode, m_args.matchid);
    else if (m_args.playmode == 2)
        m_players->Init(title0, this, m_args.playmode, m_args.matchid);
    m_nextTop += m_playerSize.cy;
}

void CMainDlg::InitPropPanel()
{
    const int n = m_args.proplayout;
    const std::string folder = m_config.GetString(GroupKey("prop", n, ".proprespath"), "", true);
    const std::string background = m_config.GetString(GroupKey("prop", n, ".bkgbmp"), "", true);
    const std::string size = m_config.GetString(GroupKey("prop", n, ".size"), "", true);
    const std::string gridrect = m_config.GetString(GroupKey("prop", n, ".gridrect"), "", true);
    const int number = m_config.GetInt(GroupKey("prop", n, ".number"), 0, true);
    std::vector<PropCell> cells;
    std::vector<std::string> pieces;
    SplitByChar(gridrect, '\'', &pieces);
    for (const std::string& piece : pieces) {
        PropCell cell;
        // A piece that is not a rectangle is left out, so the cells after it move up one position.
        if (ParseRect(piece, &cell.rect))
            cells.push_back(cell);
    }
    std::vector<PropEntry> entries;
    for (int i = 0; i < number; ++i) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".prop%d", i);
        std::vector<std::string> parts;
        // A prop entry needs exactly three pieces: id, image and text. Others are skipped, so
        // there may be fewer entries than the configured number.
        if (SplitByChar(m_config.GetString(GroupKey("prop", n, suffix), "", true), '\'', &parts) != 3)
            continue;
        PropEntry entry;
        entry.id = std::atoi(parts[0].c_str());
        // The image is looked up in the panel's own folder below the skin folder, while the
        // background further down comes from the skin folder itself.
        entry.image = LoadSkinBitmap(m_skinfolder + folder, parts[1]);
        entry.text = parts[2];
        entries.push_back(entry);
    }
    m_props = m_factory->MakePropPanel();
    m_props->Create(this, kPropsId, LoadSkinBitmap(m_skinfolder, background));
    if (ParseSize(size, &m_propSize)) {
        // The bitmaps in the entries go to the panel here, so this branch does not delete them.
        m_props->SetItems(cells, entries);
        CRect client;
        GetClientRect(&client);
        m_props->Window()->MoveWindow(client.Width() - RightEdge() - m_propSize.cx, m_nextTop, m_propSize.cx,
                                      m_propSize.cy, TRUE);
        m_nextTop += m_propSize.cy;
    } else {
        // SetItems was not called, so the bitmaps still belong to this method and would leak
        // without this loop.
        for (const PropEntry& entry : entries)
            if (entry.image)
                DeleteObject(entry.image);
    }
    // Ids 1 to 9 are requested whichever entries were read above.
    for (int32_t id = 1; id <= 9; ++id)
        m_props->PlaceProp(id);
}

// The last panel of the column. Its width is configured but its height is whatever remains, so the
// other panels must have advanced m_nextTop before this runs.
void CMainDlg::InitChatPanel()
{
    const int n = m_args.chatlayout;
    HBITMAP background = LoadSkinBitmap(m_skinfolder, m_config.GetString(GroupKey("chat", n, ".bkgbmp"), "", true));
    const std::string size = m_config.GetString(GroupKey("chat", n, ".size"), "", true);
    const std::string colour = m_config.GetString(GroupKey("chat", n, ".color"), "", true);
    const std::string scroll = m_config.GetString(GroupKey("chat", n, ".scroll"), "", true);
    const std::string buttons = m_config.GetString(GroupKey("chat", n, ".buttons"), "", true);
    m_chat = m_factory->MakeChatPanel();
    m_chat->Create(this, kChatId, background);
    CSize configured;
    if (!ParseSize(size, &configured))
        return;
    CRect client;
    GetClientRect(&client);
    // The configured height is not used. With a client height of 700, a bottom edge of 10 and
    // m_nextTop at 500, the panel is 190 high.
    m_chatSize = CSize(configured.cx, client.Height() - BottomEdge() - m_nextTop);
    m_chat->Init(colour, scroll, m_skinfolder, buttons, m_args.chatbuttons);
    m_chat->Window()->MoveWindow(client.Width() - RightEdge() - m_chatSize.cx, m_nextTop, m_chatSize.cx, m_chatSize.cy,
                                 TRUE);
    m_nextTop = client.Height() - BottomEdge();
}

void CMainDlg::CreateMessageBox()
{
    const std::string background = m_config.GetString("resource.message.bkgbmp", "", true);
    {
        // The bitmap is loaded just to be measured, and probe deletes it at the end of the block.
        // Init gets the file name and not this handle.
        CBitmap probe;
        if (HBITMAP bitmap = LoadSkinBitmap(m_skinfolder, background))
            probe.Attach(bitmap);
        // ShowTableMessage uses this size to place the box, so the two must agree with the same
        // background image.
        m_messageSize = GetBitmapSize(static_cast<HBITMAP>(probe.m_hObject));
    }
    const std::string buttons = m_config.GetString("resource.message.buttons", "", true);
    m_messagebox = std::make_unique<CDlgMessage>(this);
    m_messagebox->Create(this);
    m_messagebox->Init(background, buttons, m_skinfolder);
}

// Must run before anything relies on IsOptionOn, which reports off until this dialog exists and
// finds its check boxes by the names added here.
void CMainDlg::InitSetDlg()
{
    const std::string background = m_config.GetString("resource.set.bkgbmp", "", true);
    const std::string buttons = m_config.GetString("resource.set.buttons", "", true);
    const std::string chance = m_config.GetString("resource.set.chance", "", true);
    const std::string text = m_config.GetString("resource.set.text", "", true);
    {
        CBitmap probe;
        if (HBITMAP bitmap = LoadSkinBitmap(m_skinfolder, background))
            probe.Attach(bitmap);
        m_setSize = GetBitmapSize(static_cast<HBITMAP>(probe.m_hObject));
    }
    m_setdlg = m_factory->MakeSettingsDialog();
    m_setdlg->Create(this);
    m_setdlg->Init(background, buttons, chance, m_skinfolder);
    m_setdlg->SetOptionsFile(ExistingPath(OptionsFile()));
    CIniReader options(ExistingPath(OptionsFile()));
    options.ReadFile();
    std::vector<std::string> boxes;
    SplitByChar(text, '\'', &boxes);
    for (const std::string& box : boxes) {
        std::vector<std::string> parts;
        // A check box has six fields separated by '#', and the boxes are separated by an
        // apostrophe. A box with another number of fields is skipped.
        if (SplitByChar(box, '#', &parts) != 6)
            continue;
        CRect rect;
        ParseRect(parts[2], &rect);
        COLORREF colour = 0;
        ParseColour(parts[4], &colour);
        // The first field names the box and is also its key in the "config" section. The box
        // starts ticked only if the stored value is exactly 1, so a missing key means unticked.
        m_setdlg->AddCheckBox(parts[0], parts[1], rect, ParseAlignment(parts[3]), colour, parts[5],
                              options.GetValueInt("config", parts[0], 0) == 1);
    }
}

// Until this has run, ShowTip finds no popup and just deletes the fonts it was given.
void CMainDlg::CreateTipPopup()
{
    m_tip = m_factory->MakeTipPopup();
    m_tip->Create(this, m_config.GetString("resource.tip.color", "", true));
}

void CMainDlg::CreateInputPopup()
{
    const std::string colour = m_config.GetString("resource.input.color", "", true);
    const std::string buttons = m_config.GetString("resource.input.buttons", "", true);
    const std::string size = m_config.GetString("resource.input.btnsize", "", true);
    m_input = m_factory->MakeInputPopup();
    m_input->Create(this);
    m_input->Init(colour, buttons, size, m_skinfolder);
}

// Reads up to 20 texts for GetExitTip. An entry such as "3&4#text" stores the same text under
// statuses 3 and 4.
void CMainDlg::LoadExitTips()
{
    m_exittips.clear();
    for (int i = 0; i < 20; ++i) {
        char key[64];
        std::snprintf(key, sizeof key, "resource.exittip.tip%d", i);
        std::vector<std::string> parts;
        // An absent or malformed entry is skipped and the loop goes on, so the numbering may have
        // gaps. If two entries name the same status, the later one wins.
        if (SplitByChar(m_config.GetString(key, "", true), '#', &parts) != 2)
            continue;
        std::vector<std::string> statuses;
        SplitByChar(parts[0], '&', &statuses);
        for (const std::string& status : statuses)
            m_exittips[std::atoi(status.c_str())] = parts[1];
    }
}

// The dialog is prepared but not shown here; the award timer in OnTimer makes it visible. Its
// background is measured in the same way as the message box's.
void CMainDlg::CreateAwardDialog()
{
    const std::string background = m_config.GetString("resource.result.bkgbmp", "", true);
    {
        CBitmap probe;
        if (HBITMAP bitmap = LoadSkinBitmap(m_skinfolder, background))
            probe.Attach(bitmap);
        m_awardSize = GetBitmapSize(static_cast<HBITMAP>(probe.m_hObject));
    }
    const std::string buttons = m_config.GetString("resource.result.buttons", "", true);
    m_award = m_factory->MakeAwardDialog();
    m_award->Create(this);
    m_award->Init(background, buttons, m_skinfolder);
}

void CMainDlg::CreateFullScreenDialogs()
{
    // The host doubles as the sign that both dialogs exist, so further calls do nothing.
    if (m_fullScreenHost)
        return;
    // Both Create calls use this template, so it must be registered before them.
    RegisterFullScreenTemplate();
    m_hideFullScreen = new CDlgHideFullScreen;
    m_hideFullScreen->Create(kFullScreenTemplate, nullptr);
    m_hideFullScreen->ShowWindow(SW_HIDE);
    m_fullScreenHost = new CDlgFullScreen;
    m_fullScreenHost->Create(kFullScreenTemplate, nullptr);
    // Both dialogs are top-level windows without an owner given here, so each one gets the icon
    // itself.
    if (!m_taskicon.empty()) {
        SetWindowIconFile(m_hideFullScreen->m_hWnd, (m_skinfolder + m_taskicon).c_str());
        SetWindowIconFile(m_fullScreenHost->m_hWnd, (m_skinfolder + m_taskicon).c_str());
    }
}

// The configuration lists which option names this game supports, and the options file supplies
// their values. Run it after the system buttons and the settings dialog exist, because it changes
// the buttons and reports the check boxes.
void CMainDlg::LoadWindowOptions()
{
    std::vector<std::string> names;
    SplitByChar(m_config.GetString("resource.windowsize.keyname", "", true), '#', &names);
    CIniReader options(ExistingPath(OptionsFile()));
    options.ReadFile();
    // Values are reduced to 1 or 0, and anything but 1 counts as off. emplace leaves a name that
    // is already in the map unchanged.
    for (const std::string& name : names)
        m_windowoptions.emplace(name, options.GetValueInt("windowsize", name, 0) == 1 ? 1 : 0);
    // Gives -1 for a name the configuration does not list, so the steps below can leave such a
    // setting alone instead of switching it off.
    auto option = [&](const char* name) {
        auto it = m_windowoptions.find(name);
        return it == m_windowoptions.end() ? -1 : it->second;
    };
    // The max type must be set first, because the next step and SizeWindow both depend on it.
    if (option("maxtype") >= 0)
        SetMaxType(option("maxtype"));
    // Goes through the button's own path, so SizeWindow still checks "enablemaxsize". The test of
    // MaxType keeps a stored "maxsize" from switching to full screen at start-up.
    if (option("maxsize") == 1 && MaxType() > 0)
        OnButtonClick(kMaximiseButton);
    if (option("enablemaxsize") >= 0) {
        if (m_systembuttons)
            m_systembuttons->EnableButton(kMaximiseButton, option("enablemaxsize") != 0);
        EnableMaxSize(option("enablemaxsize") != 0);
    }
    if (option("enablenormalsize") >= 0) {
        if (m_systembuttons)
            m_systembuttons->EnableButton(kRestoreButton, option("enablenormalsize") != 0);
        EnableNormalSize(option("enablenormalsize") != 0);
    }
    if (!m_gamewnd)
        return;
    // Gives the game module its starting state with the same codes as OnSetChanged, but with music
    // before sound. No music is started here.
    m_gamewnd->OnNotify(16, IsOptionOn("music") ? "1" : "0", 0);
    m_gamewnd->OnNotify(8, IsOptionOn("sound") ? "1" : "0", 0);
    m_gamewnd->OnNotify(1, IsOptionOn("allowkibitzer") ? "1" : "0", 0);
}

void CMainDlg::ShowGameTips()
{
    if (!m_gamewnd)
        return;
    // Ten numbered tips are tried, and empty ones are skipped without ending the loop, so gaps in
    // the numbering are allowed.
    for (int i = 0; i < 10; ++i) {
        char key[1024];
        std::snprintf(key, sizeof key, "resource.gametip.tip%d", i);
        const std::string tip = m_config.GetString(key, "", true);
        if (!tip.empty())
            AddChatText(tip, RGB(250, 84, 23));
    }
}

void CMainDlg::OnSize(int cx, int cy)
{
    LogFormat(LOG_DEBUG, "CMainDlg::OnSize, cx = %d, cy = %d", cx, cy);
    // A minimised window reports a size of zero. Returning here keeps the layout and m_lastSize as
    // they were before.
    if (cx * cy == 0)
        return;
    if (m_systembuttons) {
        // Offsets are measured from the right edge, so the buttons follow it: at a width of 1024
        // the close button is at 990 and the bank button at 714.
        const struct {
            int id;
            int offset;
        } places[] = {{kBankButton, 310},     {kGroupButton, 253},   {kScreenshotButton, 196},
                      {kSettingsButton, 139}, {kMinimiseButton, 82}, {kCloseButton, 34}};
        for (const auto& place : places)
            m_systembuttons->MoveButton(place.id, true, cx - place.offset, 5);
        // Maximise and restore share one position, and the width decides which is visible:
        // anything wider than the normal dialog shows restore.
        const bool wide = cx > m_dlgwidth;
        m_systembuttons->MoveButton(kMaximiseButton, !wide, cx - 58, 5);
        m_systembuttons->MoveButton(kRestoreButton, wide, cx - 58, 5);
    }
    // Rebuilds the column in the order the Init methods used, with a local position instead of
    // m_nextTop. A new panel has to be added in both places.
    int y = TopEdge();
    auto stack = [&](CWnd* wnd, const CSize& size) {
        wnd->MoveWindow(cx - RightEdge() - size.cx, y, size.cx, size.cy, TRUE);
        y += size.cy;
    };
    if (m_advert)
        stack(m_advert->Window(), m_advertSize);
    if (m_players)
        stack(m_players->Window(), m_playerSize);
    if (m_props)
        stack(m_props->Window(), m_propSize);
    if (m_chat) {
        // The chat panel takes up the change in height; the panels above it keep their configured
        // sizes.
        m_chatSize.cy = cy - BottomEdge() - y;
        stack(m_chat->Window(), m_chatSize);
    }
    PlaceGameWindow();
    Invalidate(TRUE);
    m_lastSize = CSize(cx, cy);
}

int CMainDlg::PlayerPanelWidth() const
{
    return m_playerSize.cx;
}

// Centres a popup in the part of the window left of the player panel, in screen coordinates. For a
// window 1000 wide at x = 0, a panel of 200 and a popup of 300, x is (1000 - 200 - 300) / 2 = 250.
// The height is centred on the whole window.
CRect CMainDlg::CentreLeftOfPlayers(int width, int height) const
{
    CRect window;
    GetWindowRect(&window);
    const int x = window.left + (window.Width() - PlayerPanelWidth() - width) / 2;
    const int y = window.top + (window.Height() - height) / 2;
    return CRect(x, y, x + width, y + height);
}

// Does nothing before the box exists or once leaving has begun. The type is handed to the box
// along with the text.
void CMainDlg::ShowTableMessage(const char* text, int type)
{
    if (!m_messagebox || m_closing)
        return;
    const CRect place = CentreLeftOfPlayers(m_messageSize.cx, m_messageSize.cy);
    // A null or empty text keeps the previous text and type, so such a call just brings the box
    // back and places it again.
    if (text && *text)
        m_messagebox->SetText(text, type);
    m_messagebox->MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
    m_messagebox->ShowWindow(SW_SHOW);
    m_messagebox->Invalidate(TRUE);
}

// With moveOnly the box is repositioned without being opened, so it can follow the window. Nothing
// happens if chat input is switched off for this table.
void CMainDlg::ShowInput(bool moveOnly, int channel, const std::string& target)
{
    if (!m_args.chatinputflag || !m_input)
        return;
    CRect window;
    GetWindowRect(&window);
    const int width = window.Width() / 2;
    const int height = 25;
    // The box is half the window's width and centred left of the chat panel: with a window of 1000
    // at x = 0 and a chat width of 200, x is (1000 - 200 - 500) / 2 = 150.
    const int x = window.left + (window.Width() - m_chatSize.cx - width) / 2;
    // The box is 25 high and starts 40 above the lower edge, which leaves 15 pixels below it.
    const int y = window.bottom - 40;
    m_input->Window()->MoveWindow(x, y, width, height, TRUE);
    if (!moveOnly)
        m_input->Show(channel, target);
}
