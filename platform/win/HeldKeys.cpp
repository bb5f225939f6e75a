// Boxes answer only keys pressed while they show: a key held down from before answers nothing.
#include "HeldKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {
// Installed on the application, so that it sees a key before the focused button does; it goes
// with the box it belongs to.
class CHeldKeyFilter : public QObject {
public:
    explicit CHeldKeyFilter(QWidget* box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        return widget && m_box && (widget == m_box || m_box->isAncestorOf(widget));
    }

private:
    QPointer<QWidget> m_box;
};
}  // namespace

void IgnoreHeldKeys(QWidget* box)
{
    if (box && qApp)
        qApp->installEventFilter(new CHeldKeyFilter(box));
}
