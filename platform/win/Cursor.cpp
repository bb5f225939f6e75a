// Cursors: the system shapes, and cursors from .cur and .ani files, set while the mouse is over a
// window.
#include "Cursor.h"

#include "Messaging.h"
#include "WindowHost.h"

#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"

#include <QBuffer>
#include <QCursor>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <set>

// A cursor from a file: its steps in the order they show.
struct HCURSOR__ {
    // Has at least one step for each handle in g_fromFiles, since a reader that succeeds leaves
    // one or more. Animate relies on this when it indexes without a check.
    std::vector<CursorStep> steps;
};

namespace {
// The cursor last given to SetCursor. It may be a system id cast to a pointer, so ask FromFile
// before following it; null means a hidden pointer.
HCURSOR g_current = nullptr;
// Owns the cursors made by LoadCursorFromFile until DestroyCursor deletes them.
std::set<HCURSOR> g_fromFiles;
// The animation of the shown cursor: the step on show and the timer that moves on.
size_t g_step = 0;
QTimer* g_animation = nullptr;

// Bounds on what a file may ask for.
constexpr size_t kMaxFileBytes = 4 << 20;
constexpr uint32_t kMaxFrames = 256, kMaxSteps = 4096;
// A jiffy is 1/60 second, so this is 216000. The cut also keeps the multiplication by 1000 in
// Animate within an int.
constexpr uint32_t kMaxJiffies = 60 * 60 * 60;  // an hour a step: longer rates are cut to it

Qt::CursorShape QtShapeOf(HCURSOR cursor)
{
    switch (reinterpret_cast<uintptr_t>(cursor)) {
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32644:
        return Qt::SplitHCursor;
    case 32645:
        return Qt::SplitVCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32649:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Compares the pointer's value without following it, so a system id or an already destroyed handle
// can be asked about too.
bool FromFile(HCURSOR cursor)
{
    return cursor && g_fromFiles.count(cursor) != 0;
}

// Copies the bytes because a chunk's offset need not be aligned for a direct read. The caller
// checks that four bytes are there.
uint32_t Dword(const QByteArray& data, qsizetype at)
{
    uint32_t value = 0;
    std::memcpy(&value, data.constData() + at, 4);
    return value;  // little-endian, as the files are
}

uint16_t Word(const QByteArray& data, qsizetype at)
{
    uint16_t value = 0;
    std::memcpy(&value, data.constData() + at, 2);
    return value;
}

// A cursor or icon file (the first picture): its picture and hot spot.
bool ReadCursorPicture(const QByteArray& data, CursorStep* step)
{
    // 22 bytes are the 6-byte header and the first 16-byte directory entry, which holds the hot
    // spot read below at 10 and 12.
    if (data.size() < 22 || Word(data, 0) != 0)
        return false;
    const uint16_t type = Word(data, 2);
    if ((type != 1 && type != 2) || Word(data, 4) == 0)
        return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, type == 2 ? "cur" : "ico");
    reader.setAutoDetectImageFormat(false);  // only the icon reader is asked (and loaded)
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    step->picture = picture.convertToFormat(QImage::Format_ARGB32);
    // A cursor names its hot spot; an icon's is its top-left corner.
    step->hotSpot = type == 2 ? POINT{Word(data, 10), Word(data, 12)} : POINT{0, 0};
    // Zero suits a still picture; ReadAnimatedCursor sets the real time on its own copy of the
    // frame.
    step->jiffies = 0;
    return true;
}

// An animated cursor (RIFF "ACON"): its frames, in the order of its steps, at their rates.
bool ReadAnimatedCursor(const QByteArray& data, std::vector<CursorStep>* steps)
{
    if (data.size() < 12 || std::memcmp(data.constData(), "RIFF", 4) != 0 ||
        std::memcmp(data.constData() + 8, "ACON", 4) != 0)
        return false;
    uint32_t frameCount = 0, stepCount = 0, defaultRate = 0;
    bool iconFrames = false;  // the frames are icon or cursor files
    std::vector<uint32_t> rates, sequence;
    std::vector<CursorStep> frames;
    // Drops a tail shorter than four bytes: a chunk of 10 bytes gives two values. A repeated chunk
    // replaces the earlier one.
    auto readDwords = [&](qsizetype at, uint32_t size, std::vector<uint32_t>* into) {
        into->clear();
        for (uint32_t i = 0; i + 4 <= size && into->size() < kMaxSteps; i += 4)
            into->push_back(Dword(data, at + i));
    };
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const uint32_t size = Dword(data, at + 4);
        const qsizetype body = at + 8;
        // Compares with the bytes left instead of adding to the offset, so a huge size cannot wrap
        // round and pass.
        if (size > static_cast<uint32_t>(data.size() - body))
            return false;  // a chunk past the end of the file
        // 36 bytes reach just past the last field read here, the flags at offset 32.
        if (id == "anih" && size >= 36) {
            frameCount = Dword(data, body + 4);
            stepCount = Dword(data, body + 8);
            defaultRate = Dword(data, body + 28);
            iconFrames = (Dword(data, body + 32) & 1) != 0;
        } else if (id == "rate") {
            readDwords(body, size, &rates);
        } else if (id == "seq ") {
            readDwords(body, size, &sequence);
        } else if (id == "LIST" && size >= 4 && data.mid(body, 4) == "fram") {
            for (qsizetype inner = body + 4; inner + 8 <= body + size && frames.size() < kMaxFrames;) {
                const uint32_t length = Dword(data, inner + 4);
                if (length > static_cast<uint32_t>(body + size - inner - 8))
                    return false;
                if (data.mid(inner, 4) == "icon") {
                    CursorStep frame{};
                    if (!ReadCursorPicture(data.mid(inner + 8, length), &frame))
                        return false;
                    frames.push_back(std::move(frame));
                }
                // Chunks are padded to an even length that their size leaves out: a length of 5
                // advances 8 + 5 + 1 = 14 bytes.
                inner += 8 + length + (length & 1);
            }
        }
        at = body + size + (size & 1);
    }
    // The header's count must match the frames found, so a file with more than kMaxFrames is
    // refused, not shortened.
    if (!iconFrames || frames.empty() || frameCount > kMaxFrames || frames.size() != frameCount)
        return false;
    const uint32_t count = stepCount ? std::min(stepCount, kMaxSteps) : frameCount;
    for (uint32_t i = 0; i < count; ++i) {
        // With two frames and the sequence 0, 1, 0, three steps show frames 0, 1 and 0. Without a
        // sequence the third step would ask for frame 2, and the file is refused. Steps already
        // added stay in the output, so the caller must drop it on failure.
        const uint32_t frame = i < sequence.size() ? sequence[i] : i;
        if (frame >= frames.size())
            return false;
        CursorStep step = frames[frame];
        step.jiffies = static_cast<int>(std::min(i < rates.size() ? rates[i] : defaultRate, kMaxJiffies));
        steps->push_back(std::move(step));
    }
    return true;
}

void Show(const CursorStep& step)
{
    if (CWindowHost* host = CursorHost())
        host->setCursor(QCursor(QPixmap::fromImage(step.picture), step.hotSpot.x, step.hotSpot.y));
}

void StopAnimation()
{
    if (g_animation)
        g_animation->stop();
}

// Shows the step and waits its time for the next one.
void Animate()
{
    // Needs g_current to be a cursor from a file and g_step to be within its steps; SetCursor and
    // the timer see to both.
    const std::vector<CursorStep>& steps = g_current->steps;
    Show(steps[g_step]);
    if (!g_animation) {
        g_animation = new QTimer;
        // Single shot because each step has its own wait, so Animate starts the timer anew for
        // each.
        g_animation->setSingleShot(true);
        g_animation->setTimerType(Qt::PreciseTimer);
        QObject::connect(g_animation, &QTimer::timeout, [] {
            // A cursor with one step gets one timeout and ends here, with nothing to move on to.
            if (!FromFile(g_current) || g_current->steps.size() < 2)
                return;
            g_step = (g_step + 1) % g_current->steps.size();
            Animate();
        });
    }
    // Jiffies to milliseconds: 10 give 166. A rate of 0 would fire without pause, hence the floor
    // of 10 ms.
    g_animation->start(std::max(10, steps[g_step].jiffies * 1000 / 60));
}
}  // namespace

HCURSOR LoadCursor(void*, const char* id)
{
    switch (reinterpret_cast<uintptr_t>(id)) {
    case 32512:
    case 32513:
    case 32514:
    case 32644:
    case 32645:
    case 32646:
    case 32649:
        // The id itself serves as the handle, so nothing is allocated and DestroyCursor answers
        // FALSE for it.
        return reinterpret_cast<HCURSOR>(const_cast<char*>(id));
    default:
        return nullptr;
    }
}

HCURSOR LoadCursorFromFile(const char* path)
{
    AssertUiThread("LoadCursorFromFile");
    if (!path || !*path)
        return nullptr;
    std::string bytes;
    if (!ReadRegularFile(ExistingPath(path), kMaxFileBytes, &bytes))
        return nullptr;
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    auto cursor = std::make_unique<HCURSOR__>();
    CursorStep still{};
    // The still reader goes first; an animated file starts with "RIFF", so its first word is not 0
    // and it falls through to the other reader.
    if (ReadCursorPicture(data, &still))
        cursor->steps.push_back(std::move(still));
    else if (!ReadAnimatedCursor(data, &cursor->steps))
        return nullptr;
    HCURSOR made = cursor.release();
    g_fromFiles.insert(made);
    return made;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    AssertUiThread("DestroyCursor");
    if (!FromFile(cursor))
        return FALSE;
    // Must come before the delete, or the timer and the next SetCursor would work with a freed
    // cursor.
    if (g_current == cursor) {
        StopAnimation();
        g_current = nullptr;
    }
    g_fromFiles.erase(cursor);
    delete cursor;
    return TRUE;
}

std::vector<CursorStep> GetCursorSteps(HCURSOR cursor)
{
    // Returns a copy, which outlives DestroyCursor.
    return FromFile(cursor) ? cursor->steps : std::vector<CursorStep>{};
}

HCURSOR SetCursor(HCURSOR cursor)
{
    AssertUiThread("SetCursor");
    HCURSOR old = g_current;
    const bool same = cursor == old;
    g_current = cursor;
    if (FromFile(cursor)) {
        // The same animated cursor again goes on where it was.
        if (!same)
            g_step = 0;
        // Calling Animate for a running animation would restart its wait, and frequent calls could
        // hold it on one step. Show only puts the present step on the host again.
        if (!same || cursor->steps.size() < 2 || !g_animation || !g_animation->isActive())
            Animate();
        else
            Show(cursor->steps[g_step]);
        return old;
    }
    StopAnimation();
    if (CWindowHost* host = CursorHost()) {
        if (cursor)
            host->setCursor(QtShapeOf(cursor));
        else
            host->setCursor(Qt::BlankCursor);
    }
    return old;
}

// Returns the previous class cursor, so 0 can mean either a failure or that none was set. The
// cursor on show does not change here.
intptr_t SetClassLongPtr(HWND hwnd, int index, intptr_t value)
{
    CWindowHost* host = CWindowHost::FromHwnd(hwnd);
    if (!host || index != GCLP_HCURSOR)
        return 0;
    return reinterpret_cast<intptr_t>(std::exchange(host->m_classCursor, reinterpret_cast<HCURSOR>(value)));
}

intptr_t GetClassLongPtr(HWND hwnd, int index)
{
    CWindowHost* host = CWindowHost::FromHwnd(hwnd);
    return host && index == GCLP_HCURSOR ? reinterpret_cast<intptr_t>(host->m_classCursor) : 0;
}

namespace {
bool g_clipped = false;
// Holds a valid rectangle only while g_clipped is true; releasing the clip leaves the old values
// in place.
RECT g_clip{};
}  // namespace

BOOL ClipCursor(const RECT* rect)
{
    AssertUiThread("ClipCursor");
    g_clipped = rect != nullptr;
    if (rect)
        g_clip = *rect;
    return TRUE;
}

// Without a clip the caller's rectangle stays untouched, so check the result before using it. A
// null pointer just asks whether a clip is set.
BOOL GetClipCursor(RECT* rect)
{
    AssertUiThread("GetClipCursor");
    if (g_clipped && rect)
        *rect = g_clip;
    return g_clipped ? TRUE : FALSE;
}
