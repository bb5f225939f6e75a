// One standard scroll bar of a window: its range, page and position, and the bar on screen.
#include "StandardScrollBar.h"

#include "WindowHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>

// Translates between a window's scroll range and a QScrollBar child of the host. Numbers flow one
// way: SetInfo and SetArrows store them here and Sync pushes them to the bar. User actions flow
// the other way: Qt's signals reach OnAction and OnThumbMoved, and Send turns them into scroll
// messages, whose handler may call SetInfo again. m_syncing marks changes made by this class so
// that they are not taken for the user's, and m_tracking keeps Sync off the thumb during a drag
// until the release in eventFilter.
CStandardScrollBar::CStandardScrollBar(CWindowHost* host, bool vertical)
    : m_host(host), m_vertical(vertical), m_bar(new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, host))
{
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->setContextMenuPolicy(Qt::NoContextMenu);
    m_bar->setSingleStep(1);
    m_bar->hide();
    m_bar->installEventFilter(this);
    connect(m_bar, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(m_bar, &QAbstractSlider::sliderMoved, this, [this](int position) { OnThumbMoved(position); });
    Sync();
}

CStandardScrollBar::~CStandardScrollBar() = default;

// With a range of 0 to 99 and a page of 10 this is 99 - 9 = 90. A page of 0 or 1 gives m_max, and
// the result is not below m_min, which std::clamp in SetInfo and setRange in Sync need.
int CStandardScrollBar::MaxPos() const
{
    // The last position shows the last page whole.
    return std::max(m_min, m_max - std::max(static_cast<int>(m_page) - 1, 0));
}

bool CStandardScrollBar::Scrollable() const
{
    if (m_max <= m_min)
        return false;
    // Counted in long long, since the number of positions of a wide range does not fit an int.
    // With a page of 0, a range of two positions is enough.
    return m_page == 0 || static_cast<long long>(m_max) - m_min + 1 > m_page;
}

int CStandardScrollBar::SetInfo(const SCROLLINFO& info)
{
    // Range first, then page, then position, as each step is limited by the one before: for 0 to
    // 99 a page of 200 becomes 100.
    if (info.fMask & SIF_RANGE) {
        m_min = info.nMin;
        m_max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        m_page = static_cast<UINT>(std::min<long long>(info.nPage, static_cast<long long>(m_max) - m_min + 1));
    if (info.fMask & SIF_POS)
        m_pos = info.nPos;
    // Done also without SIF_POS, because a new range or page can leave the old position outside:
    // at 90 with a page of 10, a range cut to 0 to 49 gives 40.
    m_pos = std::clamp(m_pos, m_min, MaxPos());
    Sync();
    return m_pos;
}

void CStandardScrollBar::GetInfo(SCROLLINFO* info) const
{
    if (info->fMask & SIF_RANGE) {
        info->nMin = m_min;
        info->nMax = m_max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = m_page;
    if (info->fMask & SIF_POS)
        info->nPos = m_pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = m_tracking ? m_trackPos : m_pos;
}

void CStandardScrollBar::SetArrows(UINT disabled)
{
    m_disabled = disabled & ESB_DISABLE_BOTH;
    Sync();
}

void CStandardScrollBar::Place(const QRect& rect)
{
    if (rect.isEmpty()) {
        m_bar->hide();
        return;
    }
    m_bar->setGeometry(rect);
    m_bar->raise();  // children of the client area never cover the bar
    m_bar->show();
}

QRect CStandardScrollBar::Rect() const
{
    return m_bar->isHidden() ? QRect() : m_bar->geometry();
}

bool CStandardScrollBar::Visible() const
{
    // isHidden() tells whether the bar itself was hidden, so the answer does not depend on the
    // host being on screen.
    return !m_bar->isHidden();
}

void CStandardScrollBar::ThumbSpan(int* top, int* bottom, int* arrow) const
{
    QStyleOptionSlider option;
    option.initFrom(m_bar);
    option.orientation = m_bar->orientation();
    option.minimum = m_bar->minimum();
    option.maximum = m_bar->maximum();
    option.sliderPosition = m_bar->sliderPosition();
    option.sliderValue = m_bar->value();
    option.singleStep = m_bar->singleStep();
    option.pageStep = m_bar->pageStep();
    option.subControls = QStyle::SC_All;
    QStyle* style = m_bar->style();
    // The style computes the parts from the option, in the bar's own coordinates. QRect::bottom()
    // is the last pixel, so a thumb at 20 of length 30 ends at 49 and is reported as 20 to 50.
    QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, m_bar);
    QRect up = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, m_bar);
    *top = m_vertical ? thumb.top() : thumb.left();
    *bottom = m_vertical ? thumb.bottom() + 1 : thumb.right() + 1;
    *arrow = m_vertical ? up.height() : up.width();
}

void CStandardScrollBar::Sync()
{
    m_syncing = true;
    const QSignalBlocker block(m_bar);
    m_bar->setRange(m_min, MaxPos());
    m_bar->setPageStep(std::max<int>(static_cast<int>(m_page), 1));
    // One blocked arrow leaves the bar enabled; OnAction drops that direction's clicks.
    m_bar->setEnabled(Scrollable() && m_disabled != ESB_DISABLE_BOTH);
    if (!m_tracking) {
        m_bar->setValue(m_pos);
        m_bar->setSliderPosition(m_pos);
    }
    m_syncing = false;
}

void CStandardScrollBar::Send(int code, int position)
{
    if (!m_host->m_hWnd)
        return;
    m_host->Dispatch(m_vertical ? WM_VSCROLL : WM_HSCROLL,
                     MAKEWPARAM(code, code == SB_THUMBTRACK || code == SB_THUMBPOSITION ? position : 0), 0);
}

void CStandardScrollBar::OnAction(int action)
{
    if (m_syncing)
        return;
    int code = -1;
    const bool backward = action == QAbstractSlider::SliderSingleStepSub ||
        action == QAbstractSlider::SliderPageStepSub || action == QAbstractSlider::SliderToMinimum;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    default:
        return;  // the thumb's moves come through OnThumbMoved
    }
    const UINT blocked = backward ? ESB_DISABLE_LTUP : ESB_DISABLE_RTDN;
    if (!(m_disabled & blocked))
        Send(code, 0);
    // The thumb stays where the window put it.
    m_syncing = true;
    // Qt has moved the slider position before it emits actionTriggered and copies it to the value
    // afterwards; putting m_pos back here cancels that step.
    m_bar->setSliderPosition(m_pos);
    m_syncing = false;
}

void CStandardScrollBar::OnThumbMoved(int position)
{
    if (m_syncing)
        return;
    m_tracking = true;
    m_trackPos = position;
    Send(SB_THUMBTRACK, position);
}

bool CStandardScrollBar::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        // The wheel over the bar scrolls the window as the wheel over its client area does.
        auto* wheel = static_cast<QWheelEvent*>(event);
        QWheelEvent copy(m_host->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                         wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
        QApplication::sendEvent(m_host, &copy);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The copy sent below passes this filter again; m_syncing lets it through to the bar.
        if (m_syncing || mouse->button() != Qt::LeftButton)
            return false;
        if (m_tracking) {
            // Cleared before the message, so that a SetInfo in the window's handler already moves
            // the thumb.
            m_tracking = false;
            Send(SB_THUMBPOSITION, m_trackPos);
        }
        Send(SB_ENDSCROLL, 0);
        if (!m_host->m_hWnd)
            return true;
        // The bar takes the release (it stops repeating and lets go of the thumb), then the
        // thumb shows the window's position.
        QMouseEvent copy(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                         mouse->button(), mouse->buttons(), mouse->modifiers());
        m_syncing = true;
        QApplication::sendEvent(m_bar, &copy);
        m_syncing = false;
        Sync();
        return true;
    }
    default:
        return false;
    }
}
