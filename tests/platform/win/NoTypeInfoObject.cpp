// An object of a class built without run-time type information (this file is built with -fno-rtti).
#include "NoTypeInfoObject.h"

#include <QEvent>

namespace {

class CNoTypeInfoObject : public QObject {
public:
    explicit CNoTypeInfoObject(QObject* parent) : QObject(parent) {}
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++m_keyPresses;
        return QObject::event(event);
    }
    int m_keyPresses = 0;
};

}  // namespace

QObject* MakeObjectWithoutTypeInfo(QObject* parent)
{
    return new CNoTypeInfoObject(parent);
}

int KeyPressesOf(const QObject* object)
{
    return static_cast<const CNoTypeInfoObject*>(object)->m_keyPresses;
}
