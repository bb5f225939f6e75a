// Boxes answer only keys pressed while they show: a key held down from before answers nothing.
#include "HeldKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {
// The last release of a key the system sent: its key code (0 for none) and time.
quint32 g_releasedCode = 0;
quint64 g_releasedAt = 0;

// Installed on the application, so that it sees a key before the focused button does; it goes
// with the box it belongs to.
class CHeldKeyFilter : public QObject {
public:
    explicit CHeldKeyFilter(QWidget* box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        if (!IsKeyRepeat(static_cast<QKeyEvent*>(event)))
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        return widget && m_box && (widget == m_box || m_box->isAncestorOf(widget));
    }

private:
    QPointer<QWidget> m_box;
};
}  // namespace

bool IsKeyRepeat(const QKeyEvent* event)
{
    const quint32 code = event->nativeScanCode();
    if (event->type() == QEvent::KeyRelease) {
        g_releasedCode = code;
        g_releasedAt = event->timestamp();
        return event->isAutoRepeat();
    }
    return event->isAutoRepeat() || (code != 0 && code == g_releasedCode && event->timestamp() == g_releasedAt);
}

void IgnoreHeldKeys(QWidget* box)
{
    if (box && qApp)
        qApp->installEventFilter(new CHeldKeyFilter(box));
}
