// A top-level window of a UI package: skin frame, caption, close box, content area, modal loop.
#include "KitWindow.h"

#include "platform/win/Messaging.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kCloseBoxSize = 20;

// The caption's close box: a white bold cross, lit while the mouse is over it. Painted here rather
// than styled by a style sheet: the first style sheet of a process costs more than the login
// window's other controls together.
class CCloseBox : public QAbstractButton {
public:
    explicit CCloseBox(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);  // repainted as the mouse comes and goes
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (underMouse())
            painter.fillRect(rect(), QColor(255, 255, 255, 60));
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("\u00D7"));
    }
};

}  // namespace

CKitWindow::CKitWindow(QWidget* owner, bool embedded)
    : QWidget(owner, embedded ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint), m_embedded(embedded)
{
    if (!embedded)
        m_frame.Load();
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    m_content = new QWidget(this);
    if (!embedded && m_frame.IsLoaded()) {
        m_closeBox = new CCloseBox(this);
        connect(m_closeBox, &QAbstractButton::clicked, this, [this] { RequestClose(); });
    }
    if (embedded && owner)
        setGeometry(owner->rect());
    else
        SetContentSize(300, 200);
}

CKitWindow::CScriptScope::~CScriptScope()
{
    if (--s_scripts > 0 || s_closing.empty())
        return;
    std::vector<QPointer<CKitWindow>> closing;
    closing.swap(s_closing);
    for (const QPointer<CKitWindow>& window : closing)
        if (window)
            window->deleteLater();
}

CKitWindow::~CKitWindow()
{
    if (m_loop)
        m_loop->quit();
    if (m_closed)
        --s_closedAlive;
}

void CKitWindow::SetContentSize(int width, int height)
{
    resize(width + m_frame.Left() + m_frame.Right(), height + m_frame.Top() + m_frame.Bottom());
}

bool CKitWindow::WearFrame()
{
    if (!m_embedded || m_frame.IsLoaded())
        return m_frame.IsLoaded();
    if (!m_frame.Load())
        return false;
    Layout();
    update();
    return true;
}

void CKitWindow::SetTitle(const QString& title)
{
    m_title = title;
    setWindowTitle(title);
    update();
}

int CKitWindow::ShowModal()
{
    if (m_loop)
        return 0;
    QPointer<CKitWindow> self(this);
    m_result = 0;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_loop = &loop;
    {
        CScriptScope running;
        CModalLoopScope modal;
        loop.exec(QEventLoop::DialogExec);
    }
    if (!self)
        return 0;
    m_loop = nullptr;
    setWindowModality(Qt::NonModal);
    return m_result;
}

void CKitWindow::EndModal(int result)
{
    m_result = result;
    if (m_loop)
        m_loop->quit();
    hide();
}

void CKitWindow::RequestClose()
{
    if (m_closed || (m_onClose && !m_onClose()))
        return;
    Close();
}

void CKitWindow::Close()
{
    m_result = 0;
    if (m_loop)
        m_loop->quit();
    hide();
    if (m_closed)
        return;
    m_closed = true;
    ++s_closedAlive;
    if (s_scripts > 0)
        s_closing.emplace_back(this);
    else
        deleteLater();
}

bool CKitWindow::IsInClosedWindow(const QWidget* widget)
{
    if (s_closedAlive == 0)
        return false;
    for (; widget; widget = widget->parentWidget())
        if (auto* window = dynamic_cast<const CKitWindow*>(widget); window && window->m_closed)
            return true;
    return false;
}

void CKitWindow::Layout()
{
    m_content->setGeometry(m_frame.Left(), m_frame.Top(), std::max(0, width() - m_frame.Left() - m_frame.Right()),
                           std::max(0, height() - m_frame.Top() - m_frame.Bottom()));
    if (m_closeBox) {
        const QRect band = m_frame.CaptionBand(width());
        m_closeBox->setGeometry(band.right() - kCloseBoxSize, std::max(0, (band.height() - kCloseBoxSize) / 2),
                                kCloseBoxSize, kCloseBoxSize);
    }
    if (!m_embedded) {
        setMask(m_frame.Shape(width(), height()));
    } else if (m_frame.IsLoaded()) {
        // Framed inside a program's window that it fills, it gives that window the frame's shape:
        // the key-coloured corners are left out of the window, not shown in their key colour.
        QWidget* host = window();
        if (host != this && geometry() == host->rect())
            host->setMask(m_frame.Shape(width(), height()));
    }
}

void CKitWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_frame.Paint(painter, width(), height(), m_title);
}

void CKitWindow::resizeEvent(QResizeEvent*)
{
    Layout();
}

// An embedded window uses no mouse input of its own: what its controls leave goes on to the
// window it is embedded in (a right click there opens that window's system menu).
void CKitWindow::mousePressEvent(QMouseEvent* event)
{
    if (m_embedded) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton && m_frame.CaptionBand(width()).contains(event->position().toPoint())) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
}

void CKitWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    else if (m_embedded)
        event->ignore();
}

void CKitWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    if (m_embedded)
        event->ignore();
}

void CKitWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_embedded)
        RequestClose();
    else
        QWidget::keyPressEvent(event);
}

void CKitWindow::closeEvent(QCloseEvent* event)
{
    // The window manager's close goes the way of the close box.
    event->ignore();
    RequestClose();
}
