// The button bar: its buttons by id, their anchored placement and their click sink.
#include "ButtonBarImpl.h"

#include "platform/draw/DrawingHelpers.h"

#include <new>

// Keeps image buttons by id and works out where each stands from its order, the margins and the
// sizes of the buttons before it. AddButton creates, sizes and places a button before it shows it;
// Relayout repeats the placement for the parent's current size. Places are computed from sizes and
// not from current positions, so the buttons can be visited in id order.
IButtonBar* CreateButtonBar(IButtonClickSink* sink, CWnd* parent, int marginX, int marginY, int spacing, bool alignLeft,
                            bool alignTop)
{
    return new (std::nothrow) CButtonBar(sink, parent, marginX, marginY, spacing, alignLeft, alignTop);
}

IButtonBar* CreateButtonBarWithButton(IButtonClickSink* sink, CWnd* parent, int marginX, int marginY, int id,
                                      HBITMAP image, bool show, bool alignLeft, bool alignTop)
{
    IButtonBar* bar = CreateButtonBar(sink, parent, marginX, marginY, 0, alignLeft, alignTop);
    // Either branch settles the bitmap: AddButton takes it over even when it fails, and without a
    // bar it is deleted here.
    if (bar)
        bar->AddButton(id, 0, image, show);
    else if (image)
        ::DeleteObject(image);
    return bar;
}

CButtonBar::CButtonBar(IButtonClickSink* sink, CWnd* parent, int marginX, int marginY, int spacing, bool alignLeft,
                       bool alignTop)
    : m_sink(sink), m_parent(parent), m_marginX(marginX), m_marginY(marginY), m_spacing(spacing),
      m_alignLeft(alignLeft), m_alignTop(alignTop)
{}

// Each button deletes its own bitmap with it.
CButtonBar::~CButtonBar()
{
    // The windows go while the button objects are still whole; only then are the objects deleted.
    for (auto& [id, button] : m_buttons)
        button->DestroyWindow();
    m_buttons.clear();
}

bool CButtonBar::AddButton(int id, int order, HBITMAP image, bool show)
{
    if (!m_parent) {
        if (image)
            ::DeleteObject(image);  // the bar was given the bitmap; nothing else will free it
        return false;
    }
    // A button already under the id goes: it would stay live on the parent out of reach.
    if (auto old = m_buttons.find(id); old != m_buttons.end()) {
        old->second->DestroyWindow();
        m_buttons.erase(old);
    }
    auto button = std::make_unique<CBarButton>(m_sink, id, order, image, m_parent);
    button->Create(id, m_parent);
    button->ShowWindow(SW_HIDE);
    button->SetBitmap(image);
    const CSize size = GetBitmapSize(image);
    // The strip holds four cells side by side, so a bitmap of 240 by 30 makes a button of 60 by
    // 30. The size must be set before Place, which reads it.
    button->MoveWindow(0, 0, size.cx / 4, size.cy, FALSE);
    // The new button need not be in the map yet, as PlaceOf looks only at lower orders. Buttons of
    // higher order already on the bar do not shift until Relayout.
    Place(*button);
    if (show)
        button->ShowWindow(SW_SHOW);
    m_buttons[id] = std::move(button);
    return true;
}

CBarButton* CButtonBar::Find(int id) const
{
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second.get();
}

bool CButtonBar::EnableButton(int id, BOOL enable)
{
    CBarButton* button = Find(id);
    if (!button)
        return false;
    button->EnableWindow(enable);
    return true;
}

bool CButtonBar::ShowButton(int id, BOOL show)
{
    CBarButton* button = Find(id);
    if (!button)
        return false;
    button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return true;
}

SIZE CButtonBar::MoveButton(int id, int x, int y)
{
    CBarButton* button = Find(id);
    if (!button)
        return SIZE{0, 0};
    CRect client;
    button->GetClientRect(&client);
    // The client size is passed as the window size, so the button keeps its size only while it has
    // no border. A later Relayout puts it back at its anchored place.
    button->MoveWindow(x, y, client.Width(), client.Height(), TRUE);
    return SIZE{client.Width(), client.Height()};
}

SIZE CButtonBar::SetButtonRect(int id, RECT rect)
{
    CBarButton* button = Find(id);
    if (!button)
        return SIZE{0, 0};
    button->MoveWindow(&rect, TRUE);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void CButtonBar::Relayout()
{
    for (auto& [id, button] : m_buttons)
        Place(*button);
}

void CButtonBar::SetSink(IButtonClickSink* sink)
{
    m_sink = sink;
}

// Adds up the widths of the lower orders, then mirrors the result for right or bottom anchoring.
// With margin 10, spacing 5 and widths 60 and 40 for orders 0 and 1, order 2 gets x = 10 + 65 + 45
// = 120; anchored right in a parent 800 wide, a button 50 wide lands at 800 - 50 - 120 = 630.
// Hidden buttons keep their room, and buttons of equal order stand at the same distance from the
// edge.
CPoint CButtonBar::PlaceOf(const CBarButton& button, int parentWidth, int parentHeight) const
{
    int x = m_marginX;
    int y = m_marginY;
    for (int i = 0; i < button.GetOrder(); ++i) {
        // The first button of that order, in id order; an order without a button adds nothing.
        for (const auto& [id, other] : m_buttons) {
            if (other->GetOrder() != i)
                continue;
            CRect client;
            other->GetClientRect(&client);
            x += m_spacing + client.Width();
            break;
        }
    }
    CRect mine;
    button.GetClientRect(&mine);
    if (!m_alignLeft)
        x = parentWidth - mine.Width() - x;
    if (!m_alignTop)
        y = parentHeight - mine.Height() - y;
    return CPoint(x, y);
}

void CButtonBar::Place(CBarButton& button)
{
    CRect parent;
    m_parent->GetClientRect(&parent);
    const CPoint at = PlaceOf(button, parent.Width(), parent.Height());
    CRect mine;
    button.GetClientRect(&mine);
    button.MoveWindow(at.x, at.y, mine.Width(), mine.Height(), TRUE);
}
