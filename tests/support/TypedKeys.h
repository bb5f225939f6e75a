// Digits and minus signs typed into an edit box as the platform delivers keys: press and release.
#pragma once

#include "platform/win/Edit.h"

#include <QApplication>
#include <QKeyEvent>

// Each character of keys ('0' to '9' or '-') as a key with its text, to the box's input.
inline void TypeDigits(CWnd* edit, const char* keys)
{
    QWidget* input = static_cast<CEdit*>(edit)->GetInputWidget();
    for (const char* key = keys; *key; ++key) {
        const int qtKey = *key == '-' ? Qt::Key_Minus : Qt::Key_0 + (*key - '0');
        const QString text(QChar::fromLatin1(*key));
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(input, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(input, &release);
    }
}
