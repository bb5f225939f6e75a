// The read-only chat history of the rooms: kind icons, coloured runs, link notation.
#include "ChatRichEdit.h"

#include "ChatChannel.h"
#include "foundation/util/PathUtil.h"
#include "platform/win/Bitmap.h"
#include "platform/win/DC.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>
#include <cstring>

namespace {
// Appends chat lines to a read-only rich text window and reports clicks on the links inside them.
// A line passes through InsertIcon and then AppendFormatted, which cuts the text at its link
// notation and sends plain pieces to InsertText and links to AppendLink. AppendLink records a
// link's character range in m_links, and a click is answered by finding a record with the same
// range. DropOldLines trims the top of the history and must shift those records by the same
// amount.
constexpr COLORREF kLinkData = 0x7D7D7D;
}  // namespace

CChatRichEdit::CChatRichEdit()
{
    m_defaultFormat.cbSize = sizeof(CHARFORMAT2);
    m_defaultFormat.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_LINK | CFM_COLOR | CFM_SIZE |
        CFM_FACE;
    // Heights and distances are in twips, twenty to a point: 180 is 9 points, and the line spacing
    // of 280 below is 14 points from one line to the next.
    m_defaultFormat.yHeight = 180;
    m_defaultFormat.crTextColor = 0x000000;
    std::strcpy(m_defaultFormat.szFaceName, "宋体");
    m_paraFormat.cbSize = sizeof(PARAFORMAT2);
    m_paraFormat.dwMask = PFM_STARTINDENT | PFM_LINESPACING;
    m_paraFormat.dxStartIndent = 10;
    m_paraFormat.bLineSpacingRule = 3;
    m_paraFormat.dyLineSpacing = 280;
}

CChatRichEdit::~CChatRichEdit()
{
    DestroyWindow();
}

BOOL CChatRichEdit::Create(CWnd* parent, UINT id, RECT rect, DWORD style)
{
    if (!CRichEditCtrl::Create(style, rect, parent, id))
        return FALSE;
    // Addresses the control detects by itself become links too, but they have no record in
    // m_links, so OnLink passes nothing on for them.
    SendMessage(EM_AUTOURLDETECT, TRUE, 0);
    SendMessage(EM_SETLANGOPTIONS, 0, 0);
    // Without ENM_LINK the control sends no EN_LINK, and OnChildNotify would not see a click.
    SetEventMask(GetEventMask() | ENM_LINK);
    SetParaFormat(m_paraFormat);
    SetDefaultCharFormat(m_defaultFormat);
    SetReadOnly(TRUE);
    SetBackgroundColor(FALSE, m_background);
    return TRUE;
}

// Compares whole values, not bits, so a kind made of two channels gets -1. So do Hall, Table and
// Quip, whose lines start without an icon. The indexes run from 0 to 16, which takes an image list
// of 17 pictures.
int CChatRichEdit::KindIcon(int kind)
{
    switch (kind) {
    case ChatChannel::System:
        return 0;
    case ChatChannel::Whisper:
        return 16;
    case ChatChannel::SmallSpeaker:
        return 10;
    case ChatChannel::BigSpeaker:
        return 9;
    case ChatChannel::Room:
        return 2;
    case ChatChannel::SquareMatch:
        return 1;
    case ChatChannel::Match:
        return 4;
    case ChatChannel::GameMaster:
        return 5;
    case ChatChannel::Patrol:
        return 6;
    case ChatChannel::Relayed:
        return 7;
    case ChatChannel::FarSight:
        return 8;
    case ChatChannel::Wish:
        return 11;
    case ChatChannel::Congratulation:
        return 12;
    case ChatChannel::Congratulation2:
        return 13;
    case ChatChannel::Congratulation3:
        return 14;
    case ChatChannel::Warning:
        return 15;
    case ChatChannel::Advert:
        return 3;
    default:
        return -1;
    }
}

void CChatRichEdit::AppendText(int kind, const std::string& text, HFONT font, COLORREF colour)
{
    InsertIcon(kind);
    AppendFormatted(text, colour, font);
}

// The sender goes in as it stands, so link notation works only in the text. No line end is put
// between the two, which keeps them in one paragraph.
void CChatRichEdit::AppendMessage(int kind, const std::string& sender, const std::string& text, HFONT font,
                                  COLORREF senderColour, COLORREF textColour)
{
    InsertIcon(kind);
    InsertText(sender, senderColour, font);
    AppendFormatted(text, textColour, font);
}

void CChatRichEdit::InsertIcon(int kind)
{
    const int index = KindIcon(kind);
    if (index < 0)
        return;
    SetSel(-1, -1);
    if (!m_pImageList || index >= m_pImageList->GetImageCount())
        return;
    // Cached pictures belong to one image list, known by its address; a different list empties the
    // cache.
    if (m_iconList != m_pImageList) {
        m_icons.clear();
        m_iconList = m_pImageList;
    }
    auto icon = m_icons.find(index);
    if (icon == m_icons.end()) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(*m_pImageList, &cx, &cy);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, cx, cy);
        CBitmap* old = dc.SelectObject(&bitmap);
        // The background is painted into the cached picture, so it shows through the transparent
        // parts of the icon.
        dc.FillSolidRect(0, 0, cx, cy, m_background);
        m_pImageList->Draw(&dc, index, POINT{0, 0}, ILD_NORMAL);
        // The cache needs a copy of its own, since the bitmap drawn on ends with this block.
        icon = m_icons.emplace(index, dc.GetImage()->copy()).first;
        // The old bitmap goes back first because the local bitmap is destroyed before the DC.
        dc.SelectObject(old);
    }
    InsertImage(icon->second);
    SendMessage(EM_SCROLLCARET);
}

void CChatRichEdit::InsertText(const std::string& text, COLORREF colour, HFONT font)
{
    CHARFORMAT2 format{};
    format.cbSize = sizeof(CHARFORMAT2);
    if (font) {
        LOGFONT logFont{};
        CFont::FromHandle(font)->GetLogFont(&logFont);
        format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_FACE | CFM_COLOR |
            CFM_SIZE;
        format.dwEffects = CFE_PROTECTED;
        if (logFont.lfWeight >= FW_BOLD)
            format.dwEffects |= CFE_BOLD;
        if (logFont.lfItalic)
            format.dwEffects |= CFE_ITALIC;
        if (logFont.lfUnderline)
            format.dwEffects |= CFE_UNDERLINE;
        if (logFont.lfStrikeOut)
            format.dwEffects |= CFE_STRIKEOUT;
        // The font's height is taken as twips; its size (a negative height is a character
        // height), and 9 points when it has none.
        format.yHeight = logFont.lfHeight == 0 ? 180 : std::abs(logFont.lfHeight);
        format.crTextColor = colour;
        format.bCharSet = logFont.lfCharSet;
        format.bPitchAndFamily = logFont.lfPitchAndFamily;
        std::memcpy(format.szFaceName, logFont.lfFaceName, sizeof(format.szFaceName));
    } else {
        format = m_defaultFormat;
    }
    // The format is set on the empty selection at the end, so the text is inserted with it in one edit.
    SetSel(-1, -1);
    SetSelectionCharFormat(format);
    ReplaceSel(text.c_str(), FALSE);
    // The selection is left at the start, so code that appends must go to the end again first. The
    // scroll is posted and runs after the current call has put in the rest of the line.
    SetSel(0, 0);
    PostMessage(WM_VSCROLL, SB_BOTTOM, 0);
}

void CChatRichEdit::AppendLink(const std::string& shown, const std::string& linkText, int data, HFONT)
{
    SetSel(-1, -1);
    LONG start = 0, end = 0;
    GetSel(start, end);
    CHARFORMAT2 link = m_defaultFormat;
    // Only the link effect is in the mask, so other attributes are left as they are.
    link.dwMask = CFM_LINK;
    link.dwEffects = CFE_LINK;
    SetSelectionCharFormat(link);
    ReplaceSel(shown.c_str(), FALSE);
    // The range is read back from the control, not taken from the string's length: two Chinese
    // characters are four bytes in GBK but two positions here.
    GetSel(end, end);
    m_links.push_back(ChatLink{start, end, data, linkText});
    PostMessage(WM_VSCROLL, SB_BOTTOM, 0);
}

void CChatRichEdit::AppendFormatted(const std::string& text, COLORREF colour, HFONT font)
{
    // The line end is added before the cutting, so it stays in the last piece and closes the
    // paragraph even when the text is empty or ends with a link.
    std::string rest = text + "\r";
    for (;;) {
        // A plain byte search is enough here: "<", "$" and ">" lie below 0x40, where no second
        // byte of a GBK character falls. A "<$" without its "$>" stays in the text as ordinary
        // characters.
        const size_t open = rest.find("<$");
        if (open == std::string::npos)
            break;
        const size_t close = rest.find("$>", open + 2);
        if (close == std::string::npos)
            break;
        InsertText(rest.substr(0, open), colour, font);
        // For "Hi <$Room 5@id7@$> ok" the inner part is "Room 5@id7@", which gives the shown text
        // "Room 5" and the link text "id7"; " ok" and the line end go round again. Without a
        // second "@" the link text stays empty.
        const std::string inner = rest.substr(open + 2, close - open - 2);
        std::string shown, linkText;
        // An "@" is a character of its own, never the second byte of a Chinese one.
        const size_t at = GbkFindFirst(inner, '@');
        if (at != std::string::npos) {
            shown = inner.substr(0, at);
            const size_t second = GbkFindFirst(inner, '@', at + 1);
            if (second != std::string::npos)
                linkText = inner.substr(at + 1, second - at - 1);
        }
        AppendLink(shown, linkText, static_cast<int>(kLinkData), font);
        rest = rest.substr(close + 2);
    }
    InsertText(rest, colour, font);
    DropOldLines();
}

// Each line ends its paragraph, after which the document holds an empty one. Links keep pointing
// at their text: the positions of those left move back by what went.
void CChatRichEdit::DropOldLines()
{
    QTextEdit* edit = GetTextEdit();
    if (!edit)
        return;
    QTextDocument* document = edit->document();
    const int lines = document->blockCount() - 1;
    if (lines <= kMaxLines + kMaxLines / 4)
        return;
    // The position of the first line kept equals the number of characters before it, which is also
    // how far the links move. With 3000 removed, a link at 3200 to 3206 becomes 200 to 206. This
    // relies on the control and the document counting positions alike.
    const int removed = document->findBlockByNumber(lines - kMaxLines).position();
    QTextCursor cursor(document);
    cursor.setPosition(removed, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    std::erase_if(m_links, [&](const ChatLink& link) { return link.cpMin < removed; });
    for (ChatLink& link : m_links) {
        link.cpMin -= removed;
        link.cpMax -= removed;
    }
}

void CChatRichEdit::OnLink(const ENLINK* link)
{
    if (link->msg != WM_LBUTTONUP)
        return;
    // The loop works on a copy, as the sink may append text or clear the window, which changes
    // m_links.
    const std::vector<ChatLink> links = m_links;
    for (const ChatLink& entry : links)
        if (entry.cpMin == link->chrg.cpMin && entry.cpMax == link->chrg.cpMax && m_sink)
            m_sink->OnLinkClick(entry.cpMin, entry.cpMax, entry.data, entry.text);
}

BOOL CChatRichEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // An ENLINK starts with an NMHDR, so the code can be checked through the smaller type before
    // the larger one is read.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == EN_LINK) {
        OnLink(reinterpret_cast<const ENLINK*>(lParam));
        if (result)
            *result = 0;
        return TRUE;
    }
    return CRichEditCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CChatRichEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stale records would answer a click on a new link at the same place.
    if (message == WM_SETTEXT)
        m_links.clear();
    return CRichEditCtrl::WindowProc(message, wParam, lParam);
}
