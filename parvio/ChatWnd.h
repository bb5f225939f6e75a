// The chat pane of the table window: skinned background, the chat history view and the channel buttons.
#pragma once

// UI thread only; no lock. Everything the table window shows in the chat goes through AddText,
// which turns "<$label@target@$>" into links, or AddPlainText (a player's text, never a link); the
// pane keeps the last 200 lines, so the view can be rebuilt after a size change. The buttons only
// post messages to the table window (WM_TABLE_SHOW_QUIPS the quip list, WM_TABLE_SHOW_INPUT the
// input pop-up on a channel); the pane never sends chat itself.

#include "ButtonGroup.h"
#include "ChatView.h"
#include "TablePanels.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class CChatFocusHook;

class CChatWnd : public CWnd, public IButtonClickSink, public IChatPanel {
public:
    struct ChatLine {
        std::string text;  // as given, link syntax included
        COLORREF colour;
        bool plain = false;  // a player's text: its link syntax is shown, not followed
    };
    static constexpr size_t kHistoryLines = 200;

    CChatWnd();
    ~CChatWnd() override;

    CWnd* Window() override { return this; }
    BOOL Create(CWnd* parent, UINT id, HBITMAP background) override;
    using CWnd::Create;
    void Init(const std::string& colour, const std::string& scroll, const std::string& folder,
              const std::string& buttons, const std::string& flags) override;
    void AddText(const std::string& text, COLORREF colour) override;
    void AddPlainText(const std::string& text, COLORREF colour) override;
    void EnableButton(int id, bool enable) override;
    void OnButtonClick(int id) override;

    CChatView* View() const { return m_view.get(); }
    CButtonGroup* Buttons() const { return m_buttons; }
    const std::deque<ChatLine>& History() const { return m_history; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    // Shows one line in the view: the text with its links, then the paragraph break.
    void Show(const std::string& text, COLORREF colour, bool plain);
    void Add(const std::string& text, COLORREF colour, bool plain);
    void Refill();
    void OnSize(int cx, int cy);
    void OnEraseBkgnd(CDC* dc);

    std::unique_ptr<CChatView> m_view;
    HBITMAP m_background = nullptr;  // owned
    HBITMAP m_scroll = nullptr;  // owned
    std::deque<ChatLine> m_history;
    std::string m_folder;
    CButtonGroup* m_buttons = nullptr;
    int32_t m_quipFlags = 0;  // bit 0 shown, bit 1 enabled
    int32_t m_chatFlags = 0;
    std::unique_ptr<CChatFocusHook> m_focusHook;
};

// The label and the target of a link token (the part between "<$" and "$>"), cut at the first
// two "@" of the GBK text.
void SplitChatLink(const std::string& token, std::string* label, std::string* target);
