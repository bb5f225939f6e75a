// An object of a class built without run-time type information, as the web engine's are.
#pragma once

#include <QObject>

// A new such object, a child of parent (which deletes it: a delete from code with type checks
// would be one of the checked calls); it counts the key presses it gets. One thread.
QObject* MakeObjectWithoutTypeInfo(QObject* parent);
// The key presses the object (made above) has got.
int KeyPressesOf(const QObject* object);
