// The table window's own commands: buttons, timers, leaving, chat and quip sending, tips, settings, sound.
#include "MainDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Client.h"
#include "FullScreenDlg.h"
#include "ConfigValues.h"
#include "GameHelpers.h"
#include "NetSink.h"
#include "SoundWnd.h"
#include "foundation/base/Clock.h"
#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "foundation/config/IniReader.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "platform/browser/WebAddress.h"
#include "platform/win/GbkText.h"
#include "platform/win/Screen.h"
#include "common/protocol/ChatRecord.h"

namespace {

constexpr COLORREF kNoticeColour = RGB(255, 208, 74);

}  // namespace

// Hours are not wrapped at 24, and each field is padded to at least two digits. For example, 3725
// seconds gives 3725 / 3600 = 1, then 125 / 60 = 2 and a remainder of 5, printed as 01:02:05.
std::string CMainDlg::FormatMatchClock(int seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "已开赛: %02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

// ---- buttons ----

void CMainDlg::OnButtonClick(int id)
{
    switch (id) {
    case kShopButton:
        OpenLink(m_shoplink);
        break;
    case kComplaintButton:
        OpenLink(m_cmpltlink);
        break;
    case kBankButton:
        if (m_client) {
            // The record is two 32-bit integers: the match id, then the low 32 bits of this
            // window's handle. Window handles carry no more than 32 significant bits, so the cast
            // also holds in a 64-bit build.
            const int32_t record[2] = {m_startmatchid,
                                       static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_hWnd) & 0xFFFFFFFFu)};
            m_client.load()->SendMsg20012(record);
        }
        break;
    case kGroupButton:
        OpenGroupLink();
        break;
    case kScreenshotButton:
        TakeScreenshot();
        break;
    case kSettingsButton:
        ShowSettings();
        break;
    case kMinimiseButton:
        ShowWindow(SW_MINIMIZE);
        break;
    case kMaximiseButton:
        SizeWindow(true);
        break;
    case kCloseButton:
        // In play mode 0 a confirmation is needed only while a match is running. In the other
        // modes the seat's current status decides, through the texts that LoadExitTips stored.
        if (m_args.playmode == 0) {
            if (m_inmatch)
                ShowTableMessage("\r您确定要退出比赛!", 1);
            else
                EndDialog(IDOK);
        } else {
            int32_t status;
            {
                // The status is copied under the seat lock and the lock is released before the
                // message box is touched, so no window call runs while it is held.
                std::lock_guard<std::mutex> lock(m_seatLock);
                status = g_my.game.status;
            }
            // A status without a text needs no confirmation. The else branch then calls
            // OnMessageBtn with 1000 and 1, the pair that method treats as a decision to leave.
            const std::string tip = GetExitTip(status);
            if (!tip.empty())
                ShowTableMessage(tip.c_str(), 1);
            else
                OnMessageBtn(1000, 1);
        }
        break;
    case kRestoreButton:
        SizeWindow(false);
        break;
    default:
        LogFormat(LOG_INFO, "CMainDlg::OnButtonClick unknow button id = %d", id);
        break;
    }
}

// An empty result means that leaving in this status needs no question. The lookup uses find, so
// asking about an unknown status adds no entry to the map.
std::string CMainDlg::GetExitTip(int32_t status) const
{
    auto it = m_exittips.find(status);
    return it == m_exittips.end() ? std::string() : it->second;
}

// Only web addresses leave the program ("www." as http): anything else could start a local program.
void CMainDlg::OpenLink(const std::string& address)
{
    std::string target = address;
    if (target.rfind("www.", 0) == 0)
        target = "http://" + target;
    ::OpenWebAddress(target);
}

void CMainDlg::OpenGroupLink()
{
    OpenLink(m_config.GetString("resource.buttongroup.link", "", true));
}

void CMainDlg::ShowSettings()
{
    // Without a settings dialog the button does nothing. Otherwise the place is worked out afresh
    // on each call, so the dialog follows the table window if that has moved.
    if (!m_setdlg)
        return;
    const CRect place = CentreLeftOfPlayers(m_setSize.cx, m_setSize.cy);
    m_setdlg->Window()->MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
    m_setdlg->Window()->ShowWindow(SW_SHOW);
}

// Handles both directions, maximise and restore. The matching enable option must have been loaded
// by LoadWindowOptions and be non-zero, otherwise the request is ignored.
void CMainDlg::SizeWindow(bool maximised)
{
    const char* allowed = maximised ? "enablemaxsize" : "enablenormalsize";
    // The count test comes first because operator[] would insert a missing name with the value 0,
    // and LoadWindowOptions tells a missing name from one that is switched off.
    if (!m_windowoptions.count(allowed) || !m_windowoptions[allowed])
        return;
    // With a max type below 1 both directions become a full-screen toggle, and the "maxsize"
    // setting is left as it was.
    if (MaxType() < 1) {
        ToggleFullScreen();
        return;
    }
    CIniReader options(ExistingPath(OptionsFile()));
    options.ReadFile();
    // Written under the section and name that LoadWindowOptions reads, so the choice can be
    // applied again at the next start.
    options.WriteValue("windowsize", "maxsize", maximised ? "1" : "0");
    if (maximised) {
        const CRect work = GetWorkArea();
        MoveWindow(work.left, work.top, work.Width(), work.Height(), TRUE);
    } else {
        // The normal size is the dialog's own width and height. The window goes to the origin
        // first and is centred once its size is right.
        MoveWindow(0, 0, m_dlgwidth, m_dlgheight, TRUE);
        CenterWindow();
    }
}

void CMainDlg::OnFullScreenChanged()
{
    if (m_fullScreenHost)
        m_fullScreenHost->SetWindowText(m_title.c_str());
    if (!m_systembuttons)
        return;
    // Buttons 1006 and 1008 share one spot: 1008 stands there during full screen and 1006
    // otherwise.
    CGroupButton* maximise = m_systembuttons->Button(1006);
    if (!maximise)
        return;
    CRect place;
    maximise->GetWindowRect(&place);
    // GetWindowRect gives screen coordinates, while MoveButton is given client coordinates here as
    // in OnSize, so the rectangle has to be converted first.
    ScreenToClient(&place);
    if (IsFullScreen()) {
        m_systembuttons->ShowButton(1006, false);
        m_systembuttons->MoveButton(1008, true, place.left, place.top);
    } else {
        m_systembuttons->ShowButton(1006, true);
        m_systembuttons->ShowButton(1008, false);
    }
}

// ---- leaving ----

void CMainDlg::OnCloseMsg()
{
    EndDialog(IDOK);
}

// Acts on button 1000 alone. Type 1 is the player leaving, which is reported to the server first;
// type 3 closes the table without a report and without setting m_closing.
void CMainDlg::OnMessageBtn(WPARAM button, LPARAM type)
{
    if (button != 1000)
        return;
    if (type == 1) {
        // Once this is set ShowTableMessage returns at once, so no new message box appears while
        // the close request is still waiting in the queue.
        m_closing = true;
        if (m_client)
            m_client.load()->SendEndGameMsg(m_args.matchid);
        // The close is posted rather than carried out here, so this handler and its caller return
        // before the window is taken down.
        PostMessage(WM_TABLE_CLOSE);
    } else if (type == 3) {
        Log(LOG_DEBUG, "CMainDlg::OnMessageBtn TYPE_LOBBY_CLOSE_GAME");
        PostMessage(WM_TABLE_CLOSE);
    }
}

// With the input box open, the command sends its text. With it closed, the command opens the box
// on channel 4, except in play mode 0, where nothing happens.
void CMainDlg::OnOkCommand()
{
    if (m_input && m_input->Window()->IsWindowVisible())
        m_input->SendText();
    else if (m_args.playmode != 0)
        ShowInput(false, 4, "");
}

// Works as a toggle: a visible message box is dismissed, and otherwise the question about leaving
// is shown. It is sent as type 1, with wording that depends on the play mode.
void CMainDlg::OnCancelCommand()
{
    if (!m_messagebox)
        return;
    if (m_messagebox->IsWindowVisible())
        m_messagebox->ShowWindow(SW_HIDE);
    else
        ShowTableMessage(m_args.playmode != 0 ? "\r您确定要关闭游戏!" : "\r您确定要退出比赛!", 1);
}

// The record must hold at least three integers, which are copied into the message in the same
// order. A null record returns 1; the result is 0 in the other cases, even when there is no client
// to send through.
LRESULT CMainDlg::OnKick(const int32_t* record)
{
    Log(LOG_DEBUG, "CMainDlg::OnKick() 踢人");
    if (!record) {
        Log(LOG_ERROR, "CMainDlg::OnKick() 踢人消息为NULL!");
        return 1;
    }
    if (m_client) {
        ThreeIntRecord kick{record[0], record[1], record[2]};
        m_client.load()->SendKickMsg(&kick);
    }
    return 0;
}

void CMainDlg::OnLobbyLost()
{
    AddChatText(std::string("游戏与大厅断开连接! \n") + "游戏将在10秒后关闭!", kNoticeColour);
    SetTimer(kCloseTimer, 1000);
    // The notice above already covers the first second, so the count drops before the first tick.
    // From a count of 10, that tick would print 9.
    --m_closecountdown;
}

void CMainDlg::OnSystemSpeech(int number)
{
    if (!m_chat)
        return;
    char line[64];
    // The number is padded to three digits after a literal backslash, so 7 ends the line with \007
    // as four visible characters, not as a control code.
    std::snprintf(line, sizeof line, "系统发言：:\\%03d", number);
    AddChatText(line, RGB(255, 255, 255));
    AddChatText("我要上春晚！！！", RGB(255, 255, 255));
}

// ---- timers ----

void CMainDlg::OnTimer(uintptr_t id)
{
    switch (id) {
    case kTipTimer:
        // Killing the timer on its first tick makes it a one-shot. The award timer below works the
        // same way.
        KillTimer(kTipTimer);
        if (m_tip && m_tip->Window()->IsWindowVisible())
            HideTip();
        break;
    case kClockTimer:
        // The clock counts ticks and does not read the system time. It advances even without an
        // advert panel, so the value is right if the panel appears later.
        ++m_matchseconds;
        if (m_advert)
            m_advert->SetItemText(m_itemClock, FormatMatchClock(m_matchseconds));
        break;
    case kCloseTimer: {
        char line[64];
        std::snprintf(line, sizeof line, "游戏将在%d秒后关闭", m_closecountdown);
        AddChatText(line, kNoticeColour);
        // The line is printed before the count drops, so zero is announced too. From 2, the ticks
        // print 2, 1 and 0, and the third one also stops the timer and posts the close.
        if (--m_closecountdown < 0) {
            KillTimer(kCloseTimer);
            Log(LOG_DEBUG, "CMainDlg::OnMessageBtn TYPE_LOBBY_CLOSE_GAME");
            PostMessage(WM_TABLE_CLOSE);
        }
        break;
    }
    case kAwardTimer:
        KillTimer(kAwardTimer);
        if (m_award)
            m_award->Window()->ShowWindow(SW_SHOW);
        break;
    case kMatchDataTimer:
        // The timer may tick more often than data is wanted; this test lets a request through once
        // at least 30 seconds have passed since the last one.
        if (GetUnixSeconds() - m_lastmatchdata >= 30) {
            Log(LOG_DEBUG, "CMainDlg::OnTimer  SendMsgMatchData");
            if (m_client) {
                MatchParams request;
                std::memset(&request, 0, sizeof request);
                request.kind = 2;
                request.matchid = m_startmatchid;
                m_client.load()->SendMsgMatchData(&request);
            }
            // The time is renewed even when there was no client, so the next attempt again waits
            // 30 seconds.
            m_lastmatchdata = GetUnixSeconds();
        }
        break;
    case kChatTimer:
        // A full cycle takes chatinterval + 1 ticks, because the count must fall below zero: with
        // 3 it goes 2, 1, 0, -1 and the fourth tick frees the slot. The same step lets the
        // too-fast notice appear again.
        if (--m_chatcountdown < 0) {
            m_chatcountdown = m_args.chatinterval;
            m_chatallowed = true;
            m_toofastnotice = true;
        }
        break;
    default:
        break;
    }
}

// ---- chat and quips ----

// The link and rate-limit checks of a send: true when the slot was taken (timer 7 restarted).
// Without a link an allowed send is dropped silently; a refused one shows the too-fast notice
// once per countdown cycle.
bool CMainDlg::TakeChatSlot()
{
    const bool linked = m_netsink && m_netsink->m_client.load();
    if (!linked && m_chatallowed)
        return false;
    // A missing link gets this far only while sending is not allowed, so the notice depends on the
    // rate limit whether or not there is a link.
    if (!linked || !m_chatallowed) {
        if (m_toofastnotice) {
            m_toofastnotice = false;
            AddChatText("对不起,您说话的速度太快了,请稍后再说！", kNoticeColour);
        }
        return false;
    }
    // The slot is used up before the caller has looked at its text, so a message that OnChatSend
    // then refuses still starts the wait.
    m_chatallowed = false;
    KillTimer(kChatTimer);
    SetTimer(kChatTimer, 1000);
    return true;
}

// Returns 1 only when the word filter is missing; refused, dropped and sent messages return 0. The
// record is zeroed first, so a null text leaves an empty string and unused bytes are zero.
LRESULT CMainDlg::OnChatSend(const char* text, int channel)
{
    if (!TakeChatSlot())
        return 0;
    ChatRecord record;
    std::memset(&record, 0, sizeof record);
    record.matchid = m_args.matchid;
    record.channel = channel;
    if (text)
        std::strncpy(record.context, text, 400);
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        // strnlen stops at 20 bytes, so a name that fills the field without a terminator is not
        // read past that point. The lock covers just the copying of the player's data.
        std::memcpy(record.nickname, m_playergameinfo[0].nickname, strnlen(m_playergameinfo[0].nickname, 20));
        record.numberid = g_my.numberid;
        record.areaid = g_my.areaid;
    }
    // No filter means no sending: the message is dropped here instead of going out unchecked. A
    // filter that returns true has rejected the text.
    if (!m_lexguard) {
        Log(LOG_ERROR, "CMainDlg::OnChat m_lexguard为NULL!");
        return 1;
    }
    if (m_lexguard(record.context)) {
        AddChatText("您输入的文字非法！", kNoticeColour);
        return 0;
    }
    if (m_client)
        m_client.load()->SendChatMsg(&record);
    return 0;
}

// Sends a quip as a chat record: the text comes from the map InitPun filled, and rfieldstr carries
// the path of its sound file. It shares the chat rate limit through TakeChatSlot.
void CMainDlg::OnShowInputPun(int number)
{
    auto it = m_punmap.find(number);
    const std::string text = it == m_punmap.end() ? std::string() : it->second;
    if (!TakeChatSlot())
        return;
    ChatRecord record;
    std::memset(&record, 0, sizeof record);
    record.matchid = m_args.matchid;
    record.channel = ChatChannel::Quip;
    std::memcpy(record.context, text.c_str(), GbkPrefixLength(text.c_str(), 400));  // whole characters
    int sex;
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        std::memcpy(record.nickname, m_playergameinfo[0].nickname, strnlen(m_playergameinfo[0].nickname, 20));
        // Any non-zero value counts as 1, so the sound folder is either pun0 or pun1.
        sex = m_playergameinfo[0].sex != 0 ? 1 : 0;
        record.numberid = g_my.numberid;
        record.areaid = g_my.areaid;
    }
    char path[128];
    // With game name "g", sex 1, number 3 and extension "mp3" this gives g/sound/pun1/3.mp3. The
    // result is cut at 127 characters if it is longer.
    std::snprintf(path, sizeof path, "%s/sound/pun%d/%d.%s", m_args.gamename.c_str(), sex, number, m_punext.c_str());
    // The terminator is not copied; the string ends properly because the record was zeroed above.
    std::memcpy(record.rfieldstr, path, std::strlen(path));
    LogFormat(LOG_INFO, "CMainDlg::OnShowInputPun() 路径: %s, 俏皮话: %s", path, text.c_str());
    if (m_client)
        m_client.load()->SendChatMsg(&record);
}

bool CMainDlg::LoadPunFile(CLuaIniFile& reader, const std::string& path)
{
    return reader.Load(path);
}

void CMainDlg::InitPun()
{
    // A filled map is never read again. After a failed load, or a file with no quips, the map
    // stays empty and the next call tries once more.
    if (!m_punmap.empty())
        return;
    CLuaIniFile reader;
    const std::string folder = MakeModulePath(m_args.gamename + "/");
    std::string fileLine = "pun.ini";
    // The common pun.ini is tried first. If it does not load, the reader is closed and used again
    // for the file that depends on the player's sex.
    if (!LoadPunFile(reader, folder + "pun.ini")) {
        reader.Close();
        Log(LOG_INFO, "CMainDlg::InitPun() 打开配置文件pun.ini失败");
        int sex;
        {
            std::lock_guard<std::mutex> lock(m_seatLock);
            // The field holds a digit character, so subtracting '0' turns '1' into 1 and selects
            // pun1.ini.
            sex = g_my.base.sex - '0';
        }
        char name[32];
        std::snprintf(name, sizeof name, "pun%d.ini", sex);
        if (!LoadPunFile(reader, folder + name)) {
            LogFormat(LOG_ERROR, "CMainDlg::InitPun() 打开配置文件pun%d.ini失败", sex);
            return;
        }
        fileLine = name;
    }
    const int count = reader.GetInt("pun.punnum", 0, true);
    const std::string type = reader.GetString("pun.puntype", "0", true);
    // "0", which is also the default for a missing key, keeps the current sound file extension.
    if (type != "0")
        m_punext = type;
    if (fileLine == "pun.ini")
        LogFormat(LOG_INFO, "CMainDlg::InitPun() 打开配置文件 pun.ini成功, punnum = %d, puntype = %s", count,
                  m_punext.c_str());
    else
        LogFormat(LOG_INFO, "CMainDlg::InitPun() 打开配置文件%s成功, punnum = %d, puntype = %s", fileLine.c_str(),
                  count, m_punext.c_str());
    // Quips are numbered from 1. A missing text is stored as an empty entry, so the later ones
    // keep the numbers that OnShowInputPun uses in sound paths.
    for (int n = 1; n <= count; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "pun.pun%d", n);
        m_punmap[n] = reader.GetString(key, "", true);
        if (fileLine != "pun.ini")
            LogFormat(LOG_INFO, "俏皮话: %s", m_punmap[n].c_str());
    }
}

// ---- tips ----

void CMainDlg::OnShowChatTip()
{
    HFONT font = CreateFontFromSpec("宋体,13,0,1");
    LogFormat(LOG_INFO, "CMainDlg::OnShowChatTip() m_punmap.size() = %d", static_cast<int>(m_punmap.size()));
    std::vector<TipItem> items;
    int width = 15, height = 15;
    for (const auto& [n, text] : m_punmap) {
        TipItem item;
        item.text = text;
        // Rows are 22 pixels apart, and two bytes take 13 pixels, the width of one Chinese
        // character in GBK. For row 2 with 7 bytes the rectangle is left 15, top 54, right 15 + 13
        // * 4 = 67 and bottom 67.
        item.rect = CRect(15, 22 * n + 10, 15 + 13 * ((static_cast<int>(text.size()) + 1) / 2), 22 * n + 23);
        item.format = 16;
        item.colour = RGB(192, 192, 192);
        item.font = font;
        item.id = std::to_string(n);
        // The popup grows to hold the widest and lowest row plus a 15-pixel margin; a right edge
        // of 67 needs a width of 82.
        width = std::max(width, static_cast<int>(item.rect.right) + 15);
        height = std::max(height, static_cast<int>(item.rect.bottom) + 15);
        items.push_back(item);
    }
    // ShowTip takes over the font only when it is called, so this early return has to delete it.
    if (!m_chat || items.empty()) {
        if (font)
            DeleteObject(font);
        return;
    }
    CRect chat;
    m_chat->Window()->GetWindowRect(&chat);
    // The popup's lower right corner touches the chat panel's lower left corner, so it opens
    // beside the panel and grows upwards and to the left.
    ShowTip(CRect(chat.left - width, chat.bottom - height, chat.left, chat.bottom), 3, items, {});
}

// The description holds entries separated by '$', each with five '#' fields: text, rectangle,
// alignment, colour and font. Entries with another number of fields are skipped.
void CMainDlg::OnShowPropTip(const char* description, const RECT* rect)
{
    if (!description || !rect)
        return;
    std::vector<TipItem> items;
    std::vector<std::string> entries;
    SplitByChar(description, '$', &entries);
    for (const std::string& entry : entries) {
        std::vector<std::string> fields;
        if (SplitByChar(entry, '#', &fields) != 5)
            continue;
        TipItem item;
        item.text = fields[0];
        if (!ParseRect(fields[1], &item.rect))
            item.rect = CRect();
        item.format = ParseAlignment(fields[2]);
        // Black is set beforehand as the colour to fall back on.
        item.colour = 0;
        ParseColour(fields[3], &item.colour);
        // Each entry makes its own font. ShowTip receives them all and becomes responsible for
        // deleting them.
        item.font = CreateFontFromSpec(fields[4]);
        items.push_back(item);
    }
    ShowTip(CRect(*rect), 2, items, {});
}

// Takes ownership of the fonts in the items. They are either deleted at once, when nothing can be
// shown, or kept in m_tipFonts while the tip uses them.
void CMainDlg::ShowTip(const CRect& rect, int mode, const std::vector<TipItem>& texts,
                       const std::vector<TipImage>& images)
{
    std::vector<HFONT> fonts;
    // Several items may share one font, as in OnShowChatTip. Each handle is listed once so that it
    // is not deleted twice.
    for (const TipItem& item : texts)
        if (item.font && std::find(fonts.begin(), fonts.end(), item.font) == fonts.end())
            fonts.push_back(item.font);
    if ((texts.empty() && images.empty()) || !m_tip) {
        for (HFONT font : fonts)
            DeleteObject(font);
        return;
    }
    // A hide still pending from an earlier tip would otherwise close the new one too soon.
    KillTimer(kTipTimer);
    m_tip->Clear();
    // The old items are cleared first because they refer to these fonts. The new handles are
    // stored only after the old ones are gone.
    DeleteTipFonts();
    m_tipFonts = fonts;
    m_tip->SetMode(mode);
    m_tip->AddTexts(texts);
    m_tip->AddImages(images);
    m_tip->Window()->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    m_tip->Window()->ShowWindow(SW_SHOW);
    m_tip->Window()->Invalidate(TRUE);
}

void CMainDlg::DeleteTipFonts()
{
    for (HFONT font : m_tipFonts)
        DeleteObject(font);
    m_tipFonts.clear();
}

// The caller must know that m_tip exists. The fonts stay alive until the next ShowTip or
// DeleteTipFonts, and the prop panel is repainted.
void CMainDlg::HideTip()
{
    m_tip->Clear();
    m_tip->Window()->ShowWindow(SW_HIDE);
    if (m_props)
        m_props->Window()->Invalidate(TRUE);
}

// ---- settings and sound ----

bool CMainDlg::IsOptionOn(const char* key)
{
    // Without a settings dialog every option reads as off, so callers need no test of their own.
    return m_setdlg && m_setdlg->IsChecked(key);
}

// The caller must have checked m_soundwnd. The list and mode are copied under the lock, so the
// sound engine works on its own copy while other code may change the originals.
void CMainDlg::PlayMusic()
{
    std::list<std::string> list;
    int mode;
    {
        std::lock_guard<std::mutex> lock(m_seatLock);
        list = m_musiclist;
        mode = m_musicmode;
    }
    m_soundwnd->Engine().PlayNextInList(list, mode);
}

// Applies the three options again whichever one changed, so repeated calls must do no harm. The
// game module gets code 8 for sound, 16 for music and 1 for kibitzers, with "1" or "0" as the
// value.
void CMainDlg::OnSetChanged()
{
    // Sound, music, then kibitzers (at start-up the module hears music first).
    if (IsOptionOn("sound")) {
        if (m_gamewnd)
            m_gamewnd->OnNotify(8, "1", 0);
    } else {
        if (m_soundwnd)
            m_soundwnd->Engine().StopLoopSounds();
        if (m_gamewnd)
            m_gamewnd->OnNotify(8, "0", 0);
    }
    if (IsOptionOn("music")) {
        // The flag keeps running music from restarting when a different option changed. It stays
        // false without a sound window, so a later call can still start the music.
        if (!m_musicplaying && m_soundwnd) {
            m_musicplaying = true;
            PlayMusic();
        }
        if (m_gamewnd)
            m_gamewnd->OnNotify(16, "1", 0);
    } else {
        if (m_musicplaying) {
            m_musicplaying = false;
            if (m_soundwnd)
                m_soundwnd->Engine().StopAllSounds();
        }
        if (m_gamewnd)
            m_gamewnd->OnNotify(16, "0", 0);
    }
    if (m_gamewnd)
        m_gamewnd->OnNotify(1, IsOptionOn("allowkibitzer") ? "1" : "0", 0);
}

// Modes below 3 play the named file and depend on the sound option. Higher modes ignore the name
// and play from the music list, depending on the music option. Only a missing name returns 1.
LRESULT CMainDlg::OnSound(const char* file, int mode)
{
    if (mode < 3) {
        if (!file) {
            Log(LOG_ERROR, "CMainDlg::OnSound 文件名为空!");
            return 1;
        }
        if (m_soundwnd && IsOptionOn("sound"))
            m_soundwnd->Engine().PlaySingleSound(file, mode);
        return 0;
    }
    if (m_soundwnd && IsOptionOn("music")) {
        // Set here as well, so that OnSetChanged knows there is music to stop when the option is
        // switched off.
        m_musicplaying = true;
        PlayMusic();
    }
    return 0;
}
