// The table window's read-only chat history: coloured text, links that open web addresses, scrolled to the bottom.
#pragma once

// UI thread only. Lines are appended at the end; a link is an underlined label with its own
// range in the link list, hit-tested by the view itself. Only web addresses (http, https, or
// "www." taken as http) are opened. The text is plain: nothing in it is read as markup.
// The vertical bar is the window's standard one, so a skin bar can mirror and replace it.

#include "platform/win/RichEditCtrl.h"

#include <cstdint>
#include <string>
#include <vector>

class CChatView : public CRichEditCtrl {
public:
    struct ChatLink {
        int32_t colour;
        std::string target;
        int32_t cpMin;
        int32_t cpMax;
    };

    CChatView();

    BOOL Create(CWnd* parent, int id, DWORD style);
    using CRichEditCtrl::Create;

    void AppendText(const char* text, COLORREF colour);
    void AppendLink(const char* label, const char* target, COLORREF colour);
    // 0 switches the background colour off.
    void SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_background; }
    // Empties the text and the link list.
    void Clear();

    const std::vector<ChatLink>& GetLinks() const { return m_links; }
    // The first link (in list order) under a client point, or null.
    const ChatLink* LinkAt(CPoint point) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Keeps the window's standard vertical bar in step with the text view's scrolling.
    void MirrorScrollBar();
    void OnVScroll(int code, int position);

    CHARFORMAT2 m_format{};
    std::vector<ChatLink> m_links;
    COLORREF m_background = 0;
    bool m_mirroring = false;
};

// Whether the chat opens the target: http and https addresses, and "www." ones (as http).
// Returns the address to open, or empty.
std::string ChatWebAddress(const std::string& target);
