// Repeats of a held key: as Qt marks them, and a release and press of one key at one time.
#include "platform/win/HeldKeys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Whether the event of a Return with the system's key code (0: made by a program) and time repeats a held key.
bool Repeats(QEvent::Type type, quint32 code, quint64 at, bool marked = false)
{
    QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, code, 0, 0, QString(), marked);
    event.setTimestamp(at);
    return IsKeyRepeat(&event);
}

}  // namespace

// The system repeats a held key as a release and a press at one time; Qt says so only when it read
// both at once. A press at another time, of another key, or made by a program is no repeat.
TEST(HeldKeysTest, APressOfTheKeyReleasedAtTheSameTimeRepeatsIt)
{
    EXPECT_FALSE(Repeats(QEvent::KeyRelease, 36, 5000));
    EXPECT_TRUE(Repeats(QEvent::KeyPress, 36, 5000));
    EXPECT_FALSE(Repeats(QEvent::KeyPress, 36, 5090));
    EXPECT_FALSE(Repeats(QEvent::KeyPress, 9, 5000)) << "another key";
    EXPECT_TRUE(Repeats(QEvent::KeyPress, 36, 7000, true)) << "as Qt marks it";

    EXPECT_FALSE(Repeats(QEvent::KeyRelease, 0, 0));
    EXPECT_FALSE(Repeats(QEvent::KeyPress, 0, 0)) << "keys a program sends have no code of the system";
}
