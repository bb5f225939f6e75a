// The read-only chat history of the rooms: kind icons, coloured runs, link notation.
#pragma once

// Lines are appended at the end: a picture for the line's kind (from the owner's image list),
// the sender and the text in the caller's font and colours; "<$shown@link@$>" in a text becomes
// a link showing "shown", whose click goes to the IChatLinkSink with its range, data and link
// text. Texts are shown as plain text, never parsed as markup. UI thread only.

#include "controls/ChatLinkSink.h"
#include "platform/win/Font.h"
#include "platform/win/ImageList.h"
#include "platform/win/RichEditCtrl.h"

#include <QImage>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ChatLink {
    int32_t cpMin;
    int32_t cpMax;
    int32_t data;
    std::string text;
};

class CChatRichEdit : public CRichEditCtrl {
public:
    CChatRichEdit();
    ~CChatRichEdit() override;

    BOOL Create(CWnd* parent, UINT id, RECT rect, DWORD style);
    using CRichEditCtrl::Create;

    void AppendText(int kind, const std::string& text, HFONT font, COLORREF colour);
    void AppendMessage(int kind, const std::string& sender, const std::string& text, HFONT font, COLORREF senderColour,
                       COLORREF textColour);
    void InsertText(const std::string& text, COLORREF colour, HFONT font);
    void AppendLink(const std::string& shown, const std::string& linkText, int data, HFONT font);
    void AppendFormatted(const std::string& text, COLORREF colour, HFONT font);

    // The image of a line kind in the kind list, or -1 (any other value, combinations too).
    static int KindIcon(int kind);
    // The lines the view keeps: once it holds a quarter more, the oldest go with their links.
    static constexpr int kMaxLines = 400;

    void SetSink(IChatLinkSink* sink) { m_sink = sink; }
    const std::vector<ChatLink>& GetLinks() const { return m_links; }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Replacing the whole text (the room's "clear") also drops the links it held.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The kind images (42 x 16, "msg.bmp"); the owner sets it and keeps it.
    CImageList* m_pImageList = nullptr;

private:
    void InsertIcon(int kind);
    void OnLink(const ENLINK* link);
    void DropOldLines();

    CHARFORMAT2 m_defaultFormat{};
    PARAFORMAT2 m_paraFormat{};
    COLORREF m_background = 0xF9F4F4;
    std::vector<ChatLink> m_links;
    IChatLinkSink* m_sink = nullptr;
    // Each kind's picture, drawn once from the list it was drawn from.
    std::map<int, QImage> m_icons;
    const CImageList* m_iconList = nullptr;
};

// The room window's chat view.
class CRoomChatView : public CChatRichEdit {
public:
    CRoomChatView() = default;
};
