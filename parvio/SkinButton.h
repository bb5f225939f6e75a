// The game client's owner-drawn image buttons: a four-frame strip, or a drawn look without one.
#pragma once

#include <string>

#include "controls/ButtonClickSink.h"
#include "platform/win/Button.h"
#include "platform/win/Pen.h"

// UI thread only. The strip holds four equal frames side by side: normal, hover, pressed,
// disabled; the button is a quarter of the strip wide.
class CSkinButton : public CButton {
public:
    CSkinButton();
    ~CSkinButton() override = default;

    // A visible child with an empty text and rectangle.
    BOOL Create(int id, CWnd* parent);
    // Keeps the strip (not owned); a null strip keeps the drawn look.
    void SetImage(HBITMAP image);
    void SetCaptionStyle(const std::string& caption, int left, int top, int right, int bottom, COLORREF colour,
                         HFONT font);
    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return m_caption; }
    int ImageState() const { return m_imageState; }

    void DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PreSubclassWindow() override;

private:
    void DrawImage(CDC* dc, const CRect& rect, bool disabled);
    void DrawPlain(CDC* dc, CRect rect, UINT state);

    CPen m_outerPen;
    CPen m_hoverPens[4];  // left, right, top, bottom
    CPen m_focusPens[4];
    int m_hover = 0;
    int m_tracking = 0;
    int m_focus = 0;
    int m_pressedLook = 0;
    int m_imageState = 0;  // 0 normal, 1 hover, 2 pressed, 3 disabled
    int m_imageMode = 0;  // 1 once a strip was set
    HBITMAP m_image = nullptr;
    std::string m_caption;
    CRect m_captionRect;
    COLORREF m_captionColour = 0;
    HFONT m_captionFont = nullptr;
};

// A skin button that reports its click with its id to a sink.
class CGroupButton : public CSkinButton {
public:
    CGroupButton(IButtonClickSink* sink, int id) : m_id(id), m_sink(sink) {}

    int Id() const { return m_id; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int m_id;
    IButtonClickSink* m_sink;  // not owned
};
