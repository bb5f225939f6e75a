// The system's message box and a script's box answered by real keys on a real X display (through
// hall_xtest): Return, Escape and Space, each pressed once the box has the focus; a box that a
// key press opened is not answered by that press, nor by the key held down.
#include "tests/support/KitTestHost.h"
#include "tests/support/XTestDisplay.h"
#include "tests/support/XKeyRepeat.h"
#include "tools/skingen/DefaultSkin.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

namespace {

// The answer of show() (a modal box), with the keys typed at the box once it has the focus. A box
// the keys do not answer in time is closed, so that the test fails instead of hanging.
struct KeyedAnswer {
    int answer = 0;
    bool typed = false;
    bool closedByTest = false;
};

KeyedAnswer AnswerWithKeys(const std::function<int()>& show, const QStringList& keys)
{
    KeyedAnswer result;
    EventDeadline deadline;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (!result.typed && box->isActiveWindow()) {
            result.typed = true;
            QStringList arguments{"key", "--delay", "60"};
            arguments << keys;
            EXPECT_TRUE(XDoTool(arguments));
        } else if (deadline.Passed()) {
            result.closedByTest = true;
            box->close();
        }
    });
    poll.start(50);
    result.answer = show();
    return result;
}

// Counts the repeats of held keys the application receives.
class RepeatCounter : public QObject {
public:
    RepeatCounter() { qApp->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ++repeats;
        return false;
    }
    int repeats = 0;
};

// A window that shows a box when Return is pressed in it, as a dialog's default button does.
class CAskingWnd : public CRecorderWnd {
public:
    explicit CAskingWnd(std::function<int()> ask)
    {
        handler = [this, ask](UINT message, WPARAM key, LPARAM) -> std::optional<LRESULT> {
            if (message != WM_KEYDOWN || key != VK_RETURN || asked)
                return std::nullopt;
            asked = true;
            answer = ask();
            return 0;
        };
    }
    bool asked = false;
    int answer = 0;
};

// Holds Return down in the window, which opens its box; once some repeats of the held key came
// while the box shows, lets it go and presses Return once more. Whether the box was still open
// before that last press goes to *stillOpen; the box's answer is the window's.
void HoldReturnIntoTheBox(CAskingWnd& window, bool* stillOpen)
{
    ASSERT_TRUE(TurnKeyRepeatOn());
    ASSERT_TRUE(window.CreateTop(CRect(100, 100, 400, 300), WS_VISIBLE));
    ASSERT_TRUE(WaitExposed(window.GetWidget()));
    ASSERT_TRUE(PumpUntil([&] { return window.GetWidget()->isActiveWindow(); }));
    RepeatCounter counter;
    bool held = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (held || !box || !box->isActiveWindow())
            return;
        held = true;
        const int before = counter.repeats;
        PumpUntil([&] { return counter.repeats >= before + 3; });
        EXPECT_GE(counter.repeats, before + 3) << "no repeats of the held key came";
        EXPECT_TRUE(XDoTool({"keyup", "Return"}));
        PumpFor(200);
        *stillOpen = QApplication::activeModalWidget() == box;
        EXPECT_TRUE(XDoTool({"key", "Return"}));
    });
    poll.start(50);
    ASSERT_TRUE(XDoTool({"keydown", "Return"}));
    ASSERT_TRUE(PumpUntil([&] { return window.answer != 0; }));
    EXPECT_TRUE(held);
}

}  // namespace

TEST_F(WinTest, TheSystemBoxAnswersReturnEscapeAndSpace)
{
    ASSERT_TRUE(OnXDisplay());
    struct Case {
        const char* keys;
        UINT type;
        int answer;
    };
    // clang-format off
    const Case cases[] = {
        {"Return", MB_OKCANCEL, IDOK},
        {"Escape", MB_OKCANCEL, IDCANCEL},
        {"space", MB_OKCANCEL, IDOK},       // the focused button: the default one
        {"Tab space", MB_OKCANCEL, IDCANCEL},
        {"Escape", MB_OK, IDOK},            // a box with OK alone: Escape is OK
        {"Return", MB_YESNO, IDYES},
    };
    // clang-format on
    for (const Case& c : cases) {
        const KeyedAnswer got = AnswerWithKeys([&] { return ::MessageBox(nullptr, "系统的提示", "提示", c.type); },
                                               QString(c.keys).split(' '));
        EXPECT_TRUE(got.typed) << c.keys;
        EXPECT_FALSE(got.closedByTest) << c.keys << ": the keys did not answer the box";
        EXPECT_EQ(got.answer, c.answer) << c.keys;
    }
}

// The Return that opened the box, and its repeats while it is held down, do not answer it; the
// next Return does.
TEST_F(WinTest, TheReturnThatOpensTheSystemBoxDoesNotAnswerIt)
{
    ASSERT_TRUE(OnXDisplay());
    CAskingWnd window([&] { return ::MessageBox(window.m_hWnd, "确定要离开吗？", "提示", MB_OKCANCEL); });
    bool stillOpen = false;
    HoldReturnIntoTheBox(window, &stillOpen);
    EXPECT_TRUE(stillOpen) << "the held Return answered the box";
    EXPECT_EQ(window.answer, IDOK);
}

namespace {
class KitBoxKeysTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(WriteDefaultSkin(m_folder.Path() + "resource/"));
        SetMessageBoxOverride(nullptr);  // the kit's own box, in the skin's frame
    }
};
}  // namespace

TEST_F(KitBoxKeysTest, AScriptsBoxAnswersReturnEscapeAndSpace)
{
    ASSERT_TRUE(OnXDisplay());
    struct Case {
        const char* keys;
        int type;
        int answer;
    };
    // clang-format off
    const Case cases[] = {
        {"Return", MB_OKCANCEL, IDOK},
        {"Escape", MB_OKCANCEL, IDCANCEL},
        {"space", MB_OKCANCEL, IDOK},       // the focused button: the first
        {"Tab space", MB_OKCANCEL, IDCANCEL},
        {"Escape", MB_OK, IDOK},
    };
    // clang-format on
    int run = 0;
    for (const Case& c : cases) {
        const std::string name = "Box" + std::to_string(++run);
        const KeyedAnswer got = AnswerWithKeys(
            [&] {
                EXPECT_EQ(
                    RunPackage(name, "_G.answer = ui.MessageBox('脚本的提示', '提示', " + std::to_string(c.type) + ")"),
                    0);
                return static_cast<int>(Number("answer"));
            },
            QString(c.keys).split(' '));
        EXPECT_TRUE(got.typed) << c.keys;
        EXPECT_FALSE(got.closedByTest) << c.keys << ": the keys did not answer the box";
        EXPECT_EQ(got.answer, c.answer) << c.keys;
    }
}

TEST_F(KitBoxKeysTest, TheReturnThatOpensAScriptsBoxDoesNotAnswerIt)
{
    ASSERT_TRUE(OnXDisplay());
    CAskingWnd window([&] {
        EXPECT_EQ(RunPackage("Held", "_G.answer = ui.MessageBox('确定要离开吗？', '提示', 1)"), 0);
        return static_cast<int>(Number("answer"));
    });
    bool stillOpen = false;
    HoldReturnIntoTheBox(window, &stillOpen);
    EXPECT_TRUE(stillOpen) << "the held Return answered the box";
    EXPECT_EQ(window.answer, IDOK);
}
