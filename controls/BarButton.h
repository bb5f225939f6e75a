// The button of a button bar: a strip button that reports its clicks to the bar's sink.
#pragma once

// UI thread only.

#include "ButtonClickSink.h"
#include "XpButton.h"

class CBarButton : public CXpButton {
public:
    CBarButton(IButtonClickSink* sink, int id, int order, HBITMAP image, CWnd* parent);

    int GetId() const { return m_id; }
    int GetOrder() const { return m_order; }
    HBITMAP GetImage() const { return m_image; }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int m_id;
    int m_order;
    CWnd* m_parent;
    HBITMAP m_image;  // the strip it was made with; CXpButton owns it
    IButtonClickSink* m_sink;
};
