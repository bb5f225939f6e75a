// The calls UI package scripts make on the kit: the "ui" table of windows, controls, timers and boxes.
#include "KitScriptApi.h"

#include "KitHost.h"
#include "KitSkin.h"
#include "KitWindow.h"

#include "foundation/config/LuaSandbox.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"
#include "platform/win/GbkText.h"
#include "platform/win/HeldKeys.h"
#include "platform/win/MessageBox.h"
#include "platform/win/PictureFile.h"
#include "platform/win/Wnd.h"

extern "C" {
#include <lauxlib.h>
}

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStringEncoder>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace {

const char* const kWidgetMeta = "uikit.widget";

// The script functions one control or window holds, by event name; released with it.
// What scripts make lives outside the Lua state's memory cap: the kit counts it instead. At most
// this many windows and controls live at once, items in one list, bytes in one text, timers
// running, and bytes of the pictures image controls show.
constexpr int kMaxObjects = 10000;
constexpr int kMaxItems = 10000;
constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr size_t kMaxTimers = 1000;
constexpr qsizetype kMaxPictureBytes = qsizetype{256} << 20;
int g_objectCount = 0;  // windows and controls alive, each with its binding

// The events each kind of control fires, by the names scripts give their functions.
using EventNames = std::span<const char* const>;
constexpr const char* kEditEvents[] = {"onchange", "onenter"};
constexpr const char* kClickEvents[] = {"onclick"};
constexpr const char* kComboEvents[] = {"onselect"};
constexpr const char* kListEvents[] = {"onselect", "ondblclick"};
constexpr const char* kWindowEvents[] = {"onclose"};

// Raises a script error before anything is made when the scripts hold too many objects.
void CheckObjectRoom(lua_State* state)
{
    if (g_objectCount >= kMaxObjects)
        luaL_error(state, "too many windows and controls (at most %d)", kMaxObjects);
}

class CKitBinding : public QObject {
public:
    explicit CKitBinding(QObject* owner) : QObject(owner) { ++g_objectCount; }
    ~CKitBinding() override
    {
        --g_objectCount;
        CKitHost* host = CKitHost::Instance();
        for (auto& [event, reference] : m_handlers)
            if (host)
                host->Unref(reference);
    }
    // The events the control fires (none unless set): the only ones it keeps functions for.
    void SetEvents(EventNames events) { m_events = events; }
    bool Fires(std::string_view event) const
    {
        return std::find(m_events.begin(), m_events.end(), event) != m_events.end();
    }
    void Set(const std::string& event, int reference)
    {
        Drop(event);
        m_handlers[event] = reference;
    }
    void Drop(const std::string& event)
    {
        auto found = m_handlers.find(event);
        if (found == m_handlers.end())
            return;
        if (CKitHost* host = CKitHost::Instance())
            host->Unref(found->second);
        m_handlers.erase(found);
    }
    // Runs the event's function with the arguments push() pushes; nothing without one. True
    // when the function returned false.
    bool Fire(const std::string& event, const std::function<int(lua_State*)>& push = nullptr)
    {
        auto found = m_handlers.find(event);
        CKitHost* host = CKitHost::Instance();
        if (found == m_handlers.end() || !host)
            return false;
        // The function may close this control: nothing here is used after the call.
        bool returnedFalse = false;
        host->RunCallback(found->second, push, event, &returnedFalse);
        return returnedFalse;
    }

private:
    EventNames m_events;
    std::map<std::string, int> m_handlers;
};

CKitBinding* BindingOf(QObject* object)
{
    // The binding has no meta-object of its own, so Qt's typed lookups cannot tell it apart.
    for (QObject* child : object->children())
        if (auto* binding = dynamic_cast<CKitBinding*>(child))
            return binding;
    return nullptr;
}

// A picture control: draws a QImage scaled into its rectangle.
class CKitImage : public QWidget {
public:
    using QWidget::QWidget;
    ~CKitImage() override { s_shownBytes -= m_image.sizeInBytes(); }
    // False, the control unchanged, when the pictures shown would take more than kMaxPictureBytes.
    bool SetImage(const QImage& image)
    {
        const qsizetype shown = s_shownBytes - m_image.sizeInBytes() + image.sizeInBytes();
        if (shown > kMaxPictureBytes)
            return false;
        s_shownBytes = shown;
        m_image = image;
        update();
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(rect(), m_image);
    }

private:
    static inline qsizetype s_shownBytes = 0;  // of every image control's picture
    QImage m_image;
};

// An edit's limit in GBK bytes, the unit the programs' records count in.
class CGbkLimitValidator : public QValidator {
public:
    CGbkLimitValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int&) const override
    {
        return static_cast<int>(ToGbk(input).size()) <= m_limit ? Acceptable : Invalid;
    }
    int Limit() const { return m_limit; }

private:
    int m_limit;
};

// The longest start of the text whose GBK form takes at most limit bytes, ending on a whole
// character, from one conversion: every character of the text becomes one GBK character (one or
// two bytes; "?" for one GBK lacks, a surrogate pair included).
QString GbkPrefix(const QString& text, int limit)
{
    const std::string gbk = ToGbk(text);
    if (gbk.size() <= static_cast<size_t>(limit))
        return text;
    const size_t keep = GbkPrefixLength(gbk.c_str(), static_cast<size_t>(limit));
    qsizetype units = 0;
    for (size_t at = 0; at < keep && units < text.size();) {
        const auto lead = static_cast<unsigned char>(gbk[at]);
        at += lead >= 0x81 && lead <= 0xFE ? 2 : 1;
        units += text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate() ? 2 : 1;
    }
    return text.left(units);
}

// Every window the scripts made, destroyed at the kit's shut-down.
std::vector<QPointer<CKitWindow>> g_windows;

struct KitTimer {
    QTimer* timer;
    int reference;
    bool repeating;
};
std::map<int, KitTimer> g_timers;
int g_nextTimerId = 1;

// ---- Values between Lua and Qt ---------------------------------------------------------------

// A Lua error unwinds C frames without running destructors: while any call that can raise runs
// (an argument check, a budget charge, anything that takes the state's memory), no C++ object
// that owns memory may be alive in a frame it unwinds.

// A script's text for the kit, as UTF-8 bytes the state holds while the value stays on the
// stack: cut to kMaxTextBytes at a whole character, its length charged to the call's budget
// (laying out and drawing text costs time in proportion). May raise.
std::string_view ScriptText(lua_State* state, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    if (!text)
        return std::string_view();
    LuaSandbox::ChargeBudget(state, static_cast<int64_t>(length / 16));
    if (length > kMaxTextBytes) {
        length = kMaxTextBytes;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    return std::string_view(text, length);
}

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// May raise, before the string it gives exists.
QString ToQString(lua_State* state, int index)
{
    return ToQString(ScriptText(state, index));
}

// Pushes the text text() gives as a UTF-8 string, its length charged as ScriptText charges. Each
// copy text() gives is gone before anything here can raise: the text is encoded into a userdata
// the state owns, and the string made from that.
template <typename Text> void PushText(lua_State* state, const Text& text)
{
    const auto units = static_cast<qsizetype>(text().size());
    LuaSandbox::ChargeBudget(state, static_cast<int64_t>(units / 16));
    // UTF-8 takes at most 3 bytes for a UTF-16 unit.
    char* bytes = static_cast<char*>(lua_newuserdata(state, static_cast<size_t>(units) * 3));
    size_t length = 0;
    {
        const QString copy = text();
        QStringEncoder toUtf8(QStringEncoder::Utf8);
        length = static_cast<size_t>(toUtf8.appendToBuffer(bytes, QStringView(copy).left(units)) - bytes);
    }
    lua_pushlstring(state, bytes, length);
    lua_remove(state, -2);
}

// Script numbers reach Qt as int, cut to a bound first: positions and sizes to Qt's largest
// widget size, so that no sum of a position and a size overflows; other values to 2^30, so that
// the arithmetic done on them cannot.
constexpr double kGeometryBound = QWIDGETSIZE_MAX;
constexpr double kNumberBound = 1 << 30;

int ScriptInt(lua_State* state, int index, double bound)
{
    const lua_Number value = lua_tonumber(state, index);
    return value == value ? static_cast<int>(std::clamp(value, -bound, bound)) : 0;  // NaN reads as 0
}

int CheckInt(lua_State* state, int index, double bound = kNumberBound)
{
    luaL_checknumber(state, index);
    return ScriptInt(state, index, bound);
}

int IntField(lua_State* state, int table, const char* name, int fallback, double bound = kNumberBound)
{
    lua_getfield(state, table, name);
    const int value = lua_isnumber(state, -1) ? ScriptInt(state, -1, bound) : fallback;
    lua_pop(state, 1);
    return value;
}

bool BoolField(lua_State* state, int table, const char* name)
{
    lua_getfield(state, table, name);
    const bool value = lua_toboolean(state, -1);
    lua_pop(state, 1);
    return value;
}

// Hands the text of the field to set() when the table has one; the text is gone when it returns.
template <typename Set> void TextField(lua_State* state, int table, const char* name, const Set& set)
{
    lua_getfield(state, table, name);
    if (lua_isstring(state, -1))
        set(ToQString(state, -1));
    lua_pop(state, 1);
}

// ---- Script objects for controls -------------------------------------------------------------

void PushWidget(lua_State* state, QWidget* widget)
{
    new (lua_newuserdata(state, sizeof(QPointer<QWidget>))) QPointer<QWidget>(widget);
    luaL_getmetatable(state, kWidgetMeta);
    lua_setmetatable(state, -2);
}

// The control behind argument 1; null when it is gone or its window closed (its methods then do
// nothing).
QWidget* CheckWidget(lua_State* state)
{
    auto* pointer = static_cast<QPointer<QWidget>*>(luaL_checkudata(state, 1, kWidgetMeta));
    QWidget* widget = pointer->data();
    return CKitWindow::IsInClosedWindow(widget) ? nullptr : widget;
}

template <typename T> T* CheckKind(lua_State* state, const char* what)
{
    QWidget* widget = CheckWidget(state);
    if (!widget)
        return nullptr;
    T* typed = dynamic_cast<T*>(widget);
    if (!typed)
        luaL_error(state, "this control is not %s", what);
    return typed;
}

int WidgetGc(lua_State* state)
{
    static_cast<QPointer<QWidget>*>(lua_touserdata(state, 1))->~QPointer<QWidget>();
    return 0;
}

// Stores the function at the index as the handler of the event (nil removes it).
void SetHandler(lua_State* state, QObject* object, const char* event, int index)
{
    CKitBinding* binding = BindingOf(object);
    if (!binding)
        return;
    if (lua_isfunction(state, index)) {
        lua_pushvalue(state, index);
        const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
        binding->Set(event, reference);
    } else {
        binding->Drop(event);
    }
}

// Takes the functions of the control's events from the options; the control fires those only.
void SetHandlersFromOptions(lua_State* state, QObject* object, int options, EventNames events)
{
    if (CKitBinding* binding = BindingOf(object))
        binding->SetEvents(events);
    for (const char* event : events) {
        lua_getfield(state, options, event);
        if (lua_isfunction(state, -1))
            SetHandler(state, object, event, lua_gettop(state));
        lua_pop(state, 1);
    }
}

// Picture files come from the calling script's package folder, by a relative path that stays in it.
QImage LoadPackageImage(lua_State* state, const QString& relative)
{
    CKitHost* host = CKitHost::ForState(state);
    lua_Debug info;
    std::string folder;
    for (int level = 1; host && folder.empty() && lua_getstack(state, level, &info); ++level) {
        lua_getinfo(state, "S", &info);
        if (info.source[0] == '@')
            folder = host->PackageFolderOf(info.source + 1);
    }
    const std::string name = relative.toStdString();
    if (folder.empty() || name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
        return QImage();
    return ReadPictureFile(FindPathNoCase(folder + "/" + ToSlashes(name)));
}

// A package's picture put into a control: how many pixels were decoded, and whether the control
// took it. Raises nothing: ChargePicture does, once the picture is the control's or gone.
struct PictureLoad {
    int64_t pixels = 0;
    bool shown = true;
};
PictureLoad ShowPackageImage(lua_State* state, CKitImage* control, const QString& relative)
{
    const QImage image = LoadPackageImage(state, relative);
    return {int64_t{image.width()} * image.height(), control->SetImage(image)};
}

// Decoding is charged to the call's budget, a step a pixel (a large picture takes as long as
// millions of instructions); a picture the control could not take fails the call.
void ChargePicture(lua_State* state, const PictureLoad& load)
{
    LuaSandbox::ChargeBudget(state, load.pixels);
    if (!load.shown)
        luaL_error(state, "too many pictures shown (at most %d MB)", static_cast<int>(kMaxPictureBytes >> 20));
}

// ---- Creating controls -----------------------------------------------------------------------

// Places a new control of the window (argument 1) by the options table (argument 2).
template <typename T> T* NewControl(lua_State* state, CKitWindow** windowOut)
{
    CKitWindow* window = CheckKind<CKitWindow>(state, "a window");
    luaL_checktype(state, 2, LUA_TTABLE);
    if (!window)
        return nullptr;
    CheckObjectRoom(state);
    T* control = new T(window->Content());
    new CKitBinding(control);
    control->setGeometry(IntField(state, 2, "x", 0, kGeometryBound), IntField(state, 2, "y", 0, kGeometryBound),
                         IntField(state, 2, "w", 80, kGeometryBound), IntField(state, 2, "h", 22, kGeometryBound));
    control->setVisible(!BoolField(state, 2, "hidden"));
    control->setEnabled(!BoolField(state, 2, "disabled"));
    if (windowOut)
        *windowOut = window;
    return control;
}

int NewLabel(lua_State* state)
{
    auto* label = NewControl<QLabel>(state, nullptr);
    if (!label)
        return 0;
    // Texts come from servers too: never markup (rich text would fetch what an <img> names).
    label->setTextFormat(Qt::PlainText);
    TextField(state, 2, "text", [label](const QString& text) { label->setText(text); });
    label->setWordWrap(BoolField(state, 2, "wrap"));
    PushWidget(state, label);
    return 1;
}

void ApplyLimit(QLineEdit* edit, int limit)
{
    // The edit does not own its validator: the one it had goes, or every call would add one.
    const QValidator* previous = edit->validator();
    edit->setValidator(limit > 0 ? new CGbkLimitValidator(limit, edit) : nullptr);
    delete previous;
    if (limit > 0)
        edit->setText(GbkPrefix(edit->text(), limit));
}

int NewEdit(lua_State* state)
{
    auto* edit = NewControl<QLineEdit>(state, nullptr);
    if (!edit)
        return 0;
    TextField(state, 2, "text", [edit](const QString& text) { edit->setText(text); });
    if (BoolField(state, 2, "password"))
        edit->setEchoMode(QLineEdit::Password);
    edit->setReadOnly(BoolField(state, 2, "readonly"));
    ApplyLimit(edit, IntField(state, 2, "limit", 0));
    SetHandlersFromOptions(state, edit, 2, kEditEvents);
    CKitBinding* binding = BindingOf(edit);
    QObject::connect(edit, &QLineEdit::textEdited, binding, [binding](const QString& now) {
        binding->Fire("onchange", [&now](lua_State* s) {
            PushText(s, [&now] { return now; });
            return 1;
        });
    });
    QObject::connect(edit, &QLineEdit::returnPressed, binding, [binding] { binding->Fire("onenter"); });
    PushWidget(state, edit);
    return 1;
}

int NewButton(lua_State* state)
{
    auto* button = NewControl<QPushButton>(state, nullptr);
    if (!button)
        return 0;
    TextField(state, 2, "text", [button](const QString& text) { button->setText(text); });
    button->setAutoDefault(false);
    SetHandlersFromOptions(state, button, 2, kClickEvents);
    CKitBinding* binding = BindingOf(button);
    QObject::connect(button, &QPushButton::clicked, binding, [binding] { binding->Fire("onclick"); });
    PushWidget(state, button);
    return 1;
}

int NewCheckBox(lua_State* state)
{
    auto* box = NewControl<QCheckBox>(state, nullptr);
    if (!box)
        return 0;
    TextField(state, 2, "text", [box](const QString& text) { box->setText(text); });
    box->setChecked(BoolField(state, 2, "checked"));
    SetHandlersFromOptions(state, box, 2, kClickEvents);
    CKitBinding* binding = BindingOf(box);
    QObject::connect(box, &QCheckBox::clicked, binding, [binding](bool checked) {
        binding->Fire("onclick", [checked](lua_State* s) {
            lua_pushboolean(s, checked);
            return 1;
        });
    });
    PushWidget(state, box);
    return 1;
}

void FillItems(lua_State* state, int options, const std::function<void(const QString&)>& add)
{
    lua_getfield(state, options, "items");
    if (lua_istable(state, -1))
        for (int i = 1; i <= kMaxItems; ++i) {
            lua_rawgeti(state, -1, i);
            if (lua_isnil(state, -1)) {
                lua_pop(state, 1);
                break;
            }
            add(ToQString(state, -1));
            lua_pop(state, 1);
        }
    lua_pop(state, 1);
}

// A selection handed to scripts: 1-based, 0 for none.
std::function<int(lua_State*)> PushSelection(int row, const QString& text)
{
    return [row, text](lua_State* s) {
        lua_pushinteger(s, row + 1);
        PushText(s, [&text] { return text; });
        return 2;
    };
}

int NewComboBox(lua_State* state)
{
    auto* combo = NewControl<QComboBox>(state, nullptr);
    if (!combo)
        return 0;
    combo->setEditable(BoolField(state, 2, "editable"));
    FillItems(state, 2, [combo](const QString& item) { combo->addItem(item); });
    combo->setCurrentIndex(IntField(state, 2, "selected", combo->count() ? 1 : 0) - 1);
    if (combo->isEditable())
        TextField(state, 2, "text", [combo](const QString& text) { combo->setEditText(text); });
    SetHandlersFromOptions(state, combo, 2, kComboEvents);
    CKitBinding* binding = BindingOf(combo);
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), binding, [binding, combo](int row) {
        binding->Fire("onselect", PushSelection(row, combo->itemText(row)));
    });
    PushWidget(state, combo);
    return 1;
}

int NewList(lua_State* state)
{
    auto* list = NewControl<QListWidget>(state, nullptr);
    if (!list)
        return 0;
    FillItems(state, 2, [list](const QString& item) { list->addItem(item); });
    SetHandlersFromOptions(state, list, 2, kListEvents);
    CKitBinding* binding = BindingOf(list);
    // A list's choice is its selected row. Its current row alone is not one: the list makes its
    // first row current when it takes the focus, with nothing chosen.
    QObject::connect(list, &QListWidget::itemSelectionChanged, binding, [binding, list] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        if (!selected.isEmpty())
            binding->Fire("onselect", PushSelection(list->row(selected.first()), selected.first()->text()));
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, binding, [binding, list](QListWidgetItem* item) {
        binding->Fire("ondblclick", PushSelection(list->row(item), item->text()));
    });
    PushWidget(state, list);
    return 1;
}

int NewImage(lua_State* state)
{
    auto* image = NewControl<CKitImage>(state, nullptr);
    if (!image)
        return 0;
    PictureLoad load;
    TextField(state, 2, "file",
              [state, image, &load](const QString& file) { load = ShowPackageImage(state, image, file); });
    ChargePicture(state, load);
    PushWidget(state, image);
    return 1;
}

int NewProgress(lua_State* state)
{
    auto* bar = NewControl<QProgressBar>(state, nullptr);
    if (!bar)
        return 0;
    bar->setRange(IntField(state, 2, "min", 0), IntField(state, 2, "max", 100));
    bar->setValue(IntField(state, 2, "value", 0));
    bar->setTextVisible(BoolField(state, 2, "percent"));
    PushWidget(state, bar);
    return 1;
}

// ---- Windows ---------------------------------------------------------------------------------

// The window's owner or host from an option: another window of the kit or a window handle.
QWidget* OwnerWidget(lua_State* state, int index)
{
    if (index < 0)
        index = lua_gettop(state) + index + 1;
    if (lua_islightuserdata(state, index)) {
        HWND hwnd = static_cast<HWND>(lua_touserdata(state, index));
        CWnd* wnd = IsWindow(hwnd) ? CWnd::FromHandle(hwnd) : nullptr;
        return wnd ? wnd->GetWidget() : nullptr;
    }
    if (!lua_isuserdata(state, index) || !lua_getmetatable(state, index))
        return nullptr;
    luaL_getmetatable(state, kWidgetMeta);
    const bool isWidget = lua_rawequal(state, -1, -2);
    lua_pop(state, 2);
    QWidget* widget = isWidget ? static_cast<QPointer<QWidget>*>(lua_touserdata(state, index))->data() : nullptr;
    return CKitWindow::IsInClosedWindow(widget) ? nullptr : widget;
}

int NewWindow(lua_State* state)
{
    luaL_checktype(state, 1, LUA_TTABLE);
    CheckObjectRoom(state);
    lua_getfield(state, 1, "host");
    QWidget* host = OwnerWidget(state, -1);
    lua_getfield(state, 1, "parent");
    QWidget* owner = OwnerWidget(state, -1);
    lua_pop(state, 2);
    auto* window = new CKitWindow(host ? host : owner, host != nullptr);
    new CKitBinding(window);
    g_windows.emplace_back(window);
    TextField(state, 1, "title", [window](const QString& title) { window->SetTitle(title); });
    if (host && BoolField(state, 1, "frame"))
        window->WearFrame();
    if (!host)
        window->SetContentSize(IntField(state, 1, "width", 300, kGeometryBound),
                               IntField(state, 1, "height", 200, kGeometryBound));
    if (!host) {
        const QRect area = owner ? owner->window()->geometry() : QRect(QPoint(0, 0), QSize(1024, 768));
        const int x = IntField(state, 1, "x", area.center().x() - window->width() / 2, kGeometryBound);
        const int y = IntField(state, 1, "y", area.center().y() - window->height() / 2, kGeometryBound);
        window->move(x, y);
    }
    SetHandlersFromOptions(state, window, 1, kWindowEvents);
    CKitBinding* binding = BindingOf(window);
    QPointer<CKitBinding> guard(binding);
    // A close handler that returns false keeps the window open.
    window->m_onClose = [guard]() { return !guard || !guard->Fire("onclose"); };
    PushWidget(state, window);
    return 1;
}

int ShowModal(lua_State* state)
{
    CKitWindow* window = CheckKind<CKitWindow>(state, "a window");
    lua_pushinteger(state, window ? window->ShowModal() : 0);
    return 1;
}

int EndModal(lua_State* state)
{
    if (CKitWindow* window = CheckKind<CKitWindow>(state, "a window"))
        window->EndModal(static_cast<int>(luaL_optinteger(state, 2, 0)));
    return 0;
}

int CloseWindow(lua_State* state)
{
    if (CKitWindow* window = CheckKind<CKitWindow>(state, "a window"))
        window->Close();
    return 0;
}

int SetTitle(lua_State* state)
{
    if (CKitWindow* window = CheckKind<CKitWindow>(state, "a window"))
        window->SetTitle(ToQString(state, 2));
    return 0;
}

int SetContentSize(lua_State* state)
{
    if (CKitWindow* window = CheckKind<CKitWindow>(state, "a window"))
        window->SetContentSize(CheckInt(state, 2, kGeometryBound), CheckInt(state, 3, kGeometryBound));
    return 0;
}

// ---- Methods of every control ----------------------------------------------------------------

int SetText(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    const QString text = ToQString(state, 2);
    if (auto* window = dynamic_cast<CKitWindow*>(widget))
        window->SetTitle(text);
    else if (auto* label = dynamic_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
        const auto* limit = dynamic_cast<const CGbkLimitValidator*>(edit->validator());
        edit->setText(limit ? GbkPrefix(text, limit->Limit()) : text);
    } else if (auto* button = dynamic_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
        combo->setEditable(true);
        combo->setEditText(text);
    }
    return 0;
}

int GetText(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    if (auto* window = dynamic_cast<CKitWindow*>(widget))
        PushText(state, [window] { return window->Title(); });
    else if (auto* label = dynamic_cast<QLabel*>(widget))
        PushText(state, [label] { return label->text(); });
    else if (auto* edit = dynamic_cast<QLineEdit*>(widget))
        PushText(state, [edit] { return edit->text(); });
    else if (auto* button = dynamic_cast<QAbstractButton*>(widget))
        PushText(state, [button] { return button->text(); });
    else if (auto* combo = dynamic_cast<QComboBox*>(widget))
        PushText(state, [combo] { return combo->currentText(); });
    else
        lua_pushnil(state);
    return 1;
}

int Show(lua_State* state)
{
    if (QWidget* widget = CheckWidget(state))
        widget->setVisible(lua_isnone(state, 2) || lua_toboolean(state, 2));
    return 0;
}

int IsVisible(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    lua_pushboolean(state, widget && widget->isVisible());
    return 1;
}

int Enable(lua_State* state)
{
    if (QWidget* widget = CheckWidget(state))
        widget->setEnabled(lua_isnone(state, 2) || lua_toboolean(state, 2));
    return 0;
}

int IsEnabled(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    lua_pushboolean(state, widget && widget->isEnabled());
    return 1;
}

int Move(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    if (!widget)
        return 0;
    const int x = CheckInt(state, 2, kGeometryBound);
    const int y = CheckInt(state, 3, kGeometryBound);
    widget->move(x, y);
    if (lua_isnumber(state, 4) && lua_isnumber(state, 5))
        widget->resize(ScriptInt(state, 4, kGeometryBound), ScriptInt(state, 5, kGeometryBound));
    return 0;
}

int SetFocus(lua_State* state)
{
    if (QWidget* widget = CheckWidget(state))
        widget->setFocus();
    return 0;
}

int On(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    const char* event = luaL_checkstring(state, 2);
    if (!widget)
        return 0;
    if (CKitBinding* binding = BindingOf(widget); binding && !binding->Fires(event))
        return luaL_error(state, "this control has no event '%s'", event);
    SetHandler(state, widget, event, 3);
    return 0;
}

int IsAlive(lua_State* state)
{
    lua_pushboolean(state, CheckWidget(state) != nullptr);
    return 1;
}

// ---- Methods of some controls ----------------------------------------------------------------

int SetChecked(lua_State* state)
{
    if (auto* box = CheckKind<QCheckBox>(state, "a check box"))
        box->setChecked(lua_toboolean(state, 2));
    return 0;
}

int GetChecked(lua_State* state)
{
    auto* box = CheckKind<QCheckBox>(state, "a check box");
    lua_pushboolean(state, box && box->isChecked());
    return 1;
}

int SetLimit(lua_State* state)
{
    if (auto* edit = CheckKind<QLineEdit>(state, "an edit"))
        ApplyLimit(edit, CheckInt(state, 2));
    return 0;
}

int ItemCount(QWidget* widget)
{
    if (auto* combo = dynamic_cast<QComboBox*>(widget))
        return combo->count();
    if (auto* list = dynamic_cast<QListWidget*>(widget))
        return list->count();
    return 0;
}

int AddItem(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    if (ItemCount(widget) >= kMaxItems)
        return luaL_error(state, "too many items (at most %d)", kMaxItems);
    auto* combo = dynamic_cast<QComboBox*>(widget);
    auto* list = dynamic_cast<QListWidget*>(widget);
    if (widget && !combo && !list)
        return luaL_error(state, "this control has no items");
    if (combo)
        combo->addItem(ToQString(state, 2));
    else if (list)
        list->addItem(ToQString(state, 2));
    return 0;
}

int ClearItems(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    if (auto* combo = dynamic_cast<QComboBox*>(widget))
        combo->clear();
    else if (auto* list = dynamic_cast<QListWidget*>(widget))
        list->clear();
    return 0;
}

int GetCount(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    int count = 0;
    if (auto* combo = dynamic_cast<QComboBox*>(widget))
        count = combo->count();
    else if (auto* list = dynamic_cast<QListWidget*>(widget))
        count = list->count();
    lua_pushinteger(state, count);
    return 1;
}

int GetSel(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    int row = -1;
    if (auto* combo = dynamic_cast<QComboBox*>(widget))
        row = combo->currentIndex();
    else if (auto* list = dynamic_cast<QListWidget*>(widget); list && !list->selectedItems().isEmpty())
        row = list->row(list->selectedItems().first());
    lua_pushinteger(state, row + 1);
    return 1;
}

int SetSel(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    const int row = CheckInt(state, 2) - 1;
    if (auto* combo = dynamic_cast<QComboBox*>(widget))
        combo->setCurrentIndex(row);
    else if (auto* list = dynamic_cast<QListWidget*>(widget); list && row >= 0 && row < list->count())
        list->setCurrentRow(row);
    else if (list)
        list->clearSelection();
    return 0;
}

int GetItem(lua_State* state)
{
    QWidget* widget = CheckWidget(state);
    const int row = CheckInt(state, 2) - 1;
    if (auto* combo = dynamic_cast<QComboBox*>(widget); combo && row >= 0 && row < combo->count())
        PushText(state, [combo, row] { return combo->itemText(row); });
    else if (auto* list = dynamic_cast<QListWidget*>(widget); list && row >= 0 && row < list->count())
        PushText(state, [list, row] { return list->item(row)->text(); });
    else
        lua_pushnil(state);
    return 1;
}

int SetRange(lua_State* state)
{
    if (auto* bar = CheckKind<QProgressBar>(state, "a progress bar"))
        bar->setRange(CheckInt(state, 2), CheckInt(state, 3));
    return 0;
}

int SetValue(lua_State* state)
{
    if (auto* bar = CheckKind<QProgressBar>(state, "a progress bar"))
        bar->setValue(CheckInt(state, 2));
    return 0;
}

int GetValue(lua_State* state)
{
    auto* bar = CheckKind<QProgressBar>(state, "a progress bar");
    lua_pushinteger(state, bar ? bar->value() : 0);
    return 1;
}

int SetImage(lua_State* state)
{
    auto* image = CheckKind<CKitImage>(state, "an image");
    const std::string_view file = ScriptText(state, 2);
    if (!image)
        return 0;
    const PictureLoad load = ShowPackageImage(state, image, ToQString(file));
    ChargePicture(state, load);
    return 0;
}

// ---- Timers and message boxes ----------------------------------------------------------------

void KillTimerById(int id)
{
    auto found = g_timers.find(id);
    if (found == g_timers.end())
        return;
    KitTimer timer = found->second;
    g_timers.erase(found);
    timer.timer->stop();
    timer.timer->deleteLater();
    if (CKitHost* host = CKitHost::Instance())
        host->Unref(timer.reference);
}

int SetTimer(lua_State* state)
{
    const int interval = CheckInt(state, 1);
    luaL_checktype(state, 2, LUA_TFUNCTION);
    if (g_timers.size() >= kMaxTimers)
        return luaL_error(state, "too many timers (at most %d)", static_cast<int>(kMaxTimers));
    const bool repeating = lua_toboolean(state, 3);
    lua_pushvalue(state, 2);
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    const int id = g_nextTimerId++;
    auto* timer = new QTimer();
    timer->setSingleShot(!repeating);
    timer->setInterval(std::max(0, interval));
    QObject::connect(timer, &QTimer::timeout, [id, timer] {
        auto found = g_timers.find(id);
        CKitHost* host = CKitHost::Instance();
        if (found == g_timers.end() || !host)
            return;
        const int function = found->second.reference;
        const bool once = !found->second.repeating;
        // A one-shot timer is gone before its function runs; the function stays referenced
        // until the call ends.
        if (once)
            g_timers.erase(found);
        host->RunCallback(
            function,
            [id](lua_State* s) {
                lua_pushinteger(s, id);
                return 1;
            },
            "timer");
        if (once) {
            host->Unref(function);
            timer->deleteLater();
        }
    });
    g_timers[id] = KitTimer{timer, reference, repeating};
    timer->start();
    lua_pushinteger(state, id);
    return 1;
}

int KillTimer(lua_State* state)
{
    const int id = CheckInt(state, 1);
    const bool existed = g_timers.count(id) != 0;
    KillTimerById(id);
    lua_pushboolean(state, existed);
    return 1;
}

// The answer of a box closed without a button: nothing is taken as confirmed.
int UnansweredBox(UINT type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

// A script's box in the skin's frame, as the kit's windows and the program's own boxes are (no
// window-manager frame, the caption in the caption band): the text over its buttons, centred on
// the screen, run modally. -1 when the skin's frame is missing.
int ShowKitBox(const QString& text, const QString& caption, UINT type)
{
    CKitFrame frame;
    if (!frame.Load())
        return -1;
    constexpr int kWidth = 300, kMargin = 16, kButtonWidth = 80, kButtonHeight = 28, kGap = 12;
    QPointer<CKitWindow> window = new CKitWindow(nullptr, false);
    g_windows.emplace_back(window);  // a program that must end ends its loop as the other windows'
    window->setObjectName("kitMessageBox");
    window->SetTitle(caption.isEmpty() ? QString::fromUtf8(u8"系统提示") : caption);
    auto* label = new QLabel(window->Content());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    const int textWidth = kWidth - 2 * kMargin;
    const int textHeight = std::max(40, label->heightForWidth(textWidth));
    label->setGeometry(kMargin, kMargin, textWidth, textHeight);
    std::vector<std::pair<const char8_t*, int>> buttons;
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{u8"确定", IDOK}, {u8"取消", IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{u8"是", IDYES}, {u8"否", IDNO}};
        break;
    default:
        buttons = {{u8"确定", IDOK}};
        break;
    }
    const int buttonsTop = kMargin + textHeight + kGap;
    int x = kWidth - kMargin - static_cast<int>(buttons.size()) * (kButtonWidth + kGap) + kGap;
    for (size_t i = 0; i < buttons.size(); ++i, x += kButtonWidth + kGap) {
        auto* button = new QPushButton(QString::fromUtf8(reinterpret_cast<const char*>(buttons[i].first)),
                                       window->Content());
        button->setGeometry(x, buttonsTop, kButtonWidth, kButtonHeight);
        button->setAutoDefault(i == 0);
        button->setDefault(i == 0);
        const int answer = buttons[i].second;
        QObject::connect(button, &QPushButton::clicked, window, [window, answer] { window->EndModal(answer); });
        if (i == 0)
            button->setFocus();
    }
    window->SetContentSize(kWidth, buttonsTop + kButtonHeight + kGap);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    IgnoreHeldKeys(window);
    const int answer = window->ShowModal();
    if (window)
        window->Close();
    return answer != 0 ? answer : UnansweredBox(type);
}

int ScriptMessageBox(lua_State* state)
{
    const std::string_view utf8Text = ScriptText(state, 1);
    const bool hasCaption = lua_isstring(state, 2);
    const std::string_view utf8Caption = hasCaption ? ScriptText(state, 2) : std::string_view();
    const UINT type = static_cast<UINT>(luaL_optinteger(state, 3, MB_OK));
    // Nothing raises from here on.
    CKitBoxScope box;
    int answer = IsMessageBoxOverridden() ? -1 : ShowKitBox(ToQString(utf8Text), ToQString(utf8Caption), type);
    if (answer < 0) {
        const std::string text = ToGbk(ToQString(utf8Text));
        const std::string caption = ToGbk(ToQString(utf8Caption));
        answer = MessageBox(nullptr, text.c_str(), hasCaption ? caption.c_str() : nullptr, type);
    }
    lua_pushinteger(state, answer);
    return 1;
}

const luaL_Reg kWidgetMethods[] = {
    // windows
    {"Label", NewLabel},
    {"Edit", NewEdit},
    {"Button", NewButton},
    {"CheckBox", NewCheckBox},
    {"ComboBox", NewComboBox},
    {"List", NewList},
    {"Image", NewImage},
    {"Progress", NewProgress},
    {"ShowModal", ShowModal},
    {"EndModal", EndModal},
    {"Close", CloseWindow},
    {"SetTitle", SetTitle},
    {"SetSize", SetContentSize},
    // every control
    {"SetText", SetText},
    {"GetText", GetText},
    {"Show", Show},
    {"IsVisible", IsVisible},
    {"Enable", Enable},
    {"IsEnabled", IsEnabled},
    {"Move", Move},
    {"SetFocus", SetFocus},
    {"On", On},
    {"IsAlive", IsAlive},
    // some controls
    {"SetChecked", SetChecked},
    {"GetChecked", GetChecked},
    {"SetLimit", SetLimit},
    {"AddItem", AddItem},
    {"Clear", ClearItems},
    {"GetCount", GetCount},
    {"GetSel", GetSel},
    {"SetSel", SetSel},
    {"GetItem", GetItem},
    {"SetRange", SetRange},
    {"SetValue", SetValue},
    {"GetValue", GetValue},
    {"SetImage", SetImage},
    {nullptr, nullptr},
};

const luaL_Reg kUiFunctions[] = {
    {"Window", NewWindow}, {"SetTimer", SetTimer}, {"KillTimer", KillTimer}, {"MessageBox", ScriptMessageBox},
    {nullptr, nullptr},
};

}  // namespace

void InstallScriptApi(lua_State* state)
{
    luaL_newmetatable(state, kWidgetMeta);
    lua_newtable(state);
    for (const luaL_Reg* method = kWidgetMethods; method->name; ++method) {
        lua_pushcfunction(state, method->func);
        lua_setfield(state, -2, method->name);
    }
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, WidgetGc);
    lua_setfield(state, -2, "__gc");
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
    lua_pop(state, 1);

    lua_newtable(state);
    for (const luaL_Reg* function = kUiFunctions; function->name; ++function) {
        lua_pushcfunction(state, function->func);
        lua_setfield(state, -2, function->name);
    }
    lua_setfield(state, LUA_GLOBALSINDEX, "ui");
}

void EndScriptModalLoops()
{
    const std::vector<QPointer<CKitWindow>> windows = g_windows;
    for (const QPointer<CKitWindow>& window : windows)
        if (window && window->IsModalRunning())
            window->EndModal(0);
}

void CloseScriptWindows()
{
    std::vector<QPointer<CKitWindow>> windows;
    windows.swap(g_windows);
    for (auto& window : windows)
        delete window.data();
    std::vector<int> ids;
    for (const auto& [id, timer] : g_timers)
        ids.push_back(id);
    for (int id : ids)
        KillTimerById(id);
}
