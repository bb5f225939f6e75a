// The clipboard: texts for the system's clipboard, in GBK (CF_TEXT) or UTF-16 (CF_UNICODETEXT).
#include "Clipboard.h"

#include "GbkText.h"
#include "Messaging.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Carries text between memory blocks and Qt's clipboard, converting from and to GBK or UTF-16.
// Calls follow an open, use, close order kept in g_open and g_opener: setting, emptying and
// reading fail while it is closed. A block given to SetClipboardData is freed there once its text
// is taken, while blocks from GetClipboardData stay in g_handedOut until CloseClipboard.
struct HGLOBAL__ {
    std::vector<char> bytes;
};

namespace {
bool g_open = false;
HWND g_opener = nullptr;
// The blocks GetClipboardData handed out, freed when the clipboard closes.
std::vector<std::unique_ptr<HGLOBAL__>> g_handedOut;

// Null without a QGuiApplication, as in a console program, where Qt has no clipboard to give.
QClipboard* Board()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

HGLOBAL HandOut(const char* data, size_t size)
{
    auto block = std::make_unique<HGLOBAL__>();
    block->bytes.assign(data, data + size);
    // The vector holds pointers, so a block handed out earlier stays put when the vector grows.
    g_handedOut.push_back(std::move(block));
    return g_handedOut.back().get();
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    auto* block = new HGLOBAL__;
    block->bytes.resize(bytes, 0);  // zeroed whatever the flags say
    (void)flags;
    return block;
}

void* GlobalLock(HGLOBAL block)
{
    return block ? block->bytes.data() : nullptr;
}

// Locks are not counted, as a block does not move between lock and unlock.
BOOL GlobalUnlock(HGLOBAL block)
{
    return block ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL block)
{
    return block ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    delete block;
    return nullptr;
}

BOOL OpenClipboard(HWND owner)
{
    AssertUiThread("OpenClipboard");
    // The same owner may open it again; one close still ends it.
    if (g_open && g_opener != owner)
        return FALSE;
    g_open = true;
    g_opener = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    AssertUiThread("CloseClipboard");
    if (!g_open)
        return FALSE;
    g_open = false;
    g_opener = nullptr;
    g_handedOut.clear();
    return TRUE;
}

BOOL EmptyClipboard()
{
    AssertUiThread("EmptyClipboard");
    QClipboard* board = Board();
    if (!g_open || !board)
        return FALSE;
    board->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    AssertUiThread("SetClipboardData");
    QClipboard* board = Board();
    auto* block = static_cast<HGLOBAL>(data);
    if (!g_open || !board || !block || (format != CF_TEXT && format != CF_UNICODETEXT))
        return nullptr;
    const std::vector<char>& bytes = block->bytes;
    QString text;
    if (format == CF_TEXT) {
        // The length is bounded by the block, so text without a NUL ends with the block.
        text = FromGbk(std::string(bytes.data(), strnlen(bytes.data(), bytes.size())));
    } else {
        // An odd last byte is dropped: 5 bytes give 2 units.
        std::u16string wide(bytes.size() / 2, u'\0');
        std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
        text = QString::fromStdU16String(wide.substr(0, wide.find(u'\0')));
    }
    board->setText(text);
    GlobalFree(block);  // the clipboard owns it now
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    AssertUiThread("GetClipboardData");
    QClipboard* board = Board();
    if (!g_open || !board || !IsClipboardFormatAvailable(format))
        return nullptr;
    const QString text = board->text();
    if (format == CF_TEXT) {
        const std::string gbk = ToGbk(text);
        // The added byte takes in the NUL that c_str guarantees.
        return HandOut(gbk.c_str(), gbk.size() + 1);
    }
    const std::u16string wide = text.toStdU16String();
    return HandOut(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2);
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    AssertUiThread("IsClipboardFormatAvailable");
    QClipboard* board = Board();
    return board && (format == CF_TEXT || format == CF_UNICODETEXT) && !board->text().isEmpty() ? TRUE : FALSE;
}
