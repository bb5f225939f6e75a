// The button of a button bar: a strip button that reports its clicks to the bar's sink.
#include "BarButton.h"

CBarButton::CBarButton(IButtonClickSink* sink, int id, int order, HBITMAP image, CWnd* parent)
    : m_id(id), m_order(order), m_parent(parent), m_image(image), m_sink(sink)
{}

BOOL CBarButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (m_sink)
            m_sink->OnButtonClick(m_id);
        if (result)
            *result = 0;
        return TRUE;
    }
    return CXpButton::OnChildNotify(message, wParam, lParam, result);
}
