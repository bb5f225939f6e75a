// One end of the link to a child program: a hidden window that sends and receives command packets.
#include "lobby/process/ProcessControl.h"

#include "foundation/base/Clock.h"
#include "foundation/base/Log.h"

#include <cstring>
#include <new>
#include <vector>
#include "lobby/core/LobbyMessages.h"

namespace {

// Queue record: the sender's window (uint64), the data length, sub id and main id (uint16 each), the data.
constexpr size_t kRecordHeader = 8 + 2 + 2 + 2;
constexpr size_t kMaxRecord = kRecordHeader + kMaxPacketData;

// Stores the low byte first whatever the machine's own order: 0x1234 becomes 0x34, 0x12. GetWord
// reverses it: 0x34 | 0x12 << 8 is 0x1234.
void PutWord(uint8_t* at, WORD value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

WORD GetWord(const uint8_t* at)
{
    return static_cast<WORD>(at[0] | at[1] << 8);
}

unsigned long long Tick()
{
    return static_cast<unsigned long long>(GetTickMs());
}

}  // namespace

CProcessControl::~CProcessControl()
{
    if (m_hWnd)
        DestroyWindow();
}

// There is no reference count: the first Release ends the object, and with it every interface
// pointer QueryInterface gave out.
void CProcessControl::Release()
{
    delete this;
}

void* CProcessControl::QueryInterface(const GUID* id, DWORD version)
{
    if (!id || !IsAcceptedInterfaceVersion(version))
        return nullptr;
    // The cast comes before the conversion to void*, because the address of a base part can differ
    // from that of the object.
    if (*id == IID_IProcessControl)
        return static_cast<IProcessControl*>(this);
    if (*id == IID_IUnknownEx)
        return static_cast<IUnknownEx*>(this);
    return nullptr;
}

bool CProcessControl::SetSink(IUnknownEx* sink)
{
    if (!sink) {
        m_sink = nullptr;
        return true;
    }
    // A sink that does not answer for the interface leaves m_sink null, so a failed call also
    // removes the earlier sink.
    m_sink = static_cast<IProcessControlSink*>(
        sink->QueryInterface(&IID_IProcessControlSink, kProcessInterfaceVersion));
    return m_sink != nullptr;
}

// Needs a sink first. A window that exists already is kept, so a second call succeeds without
// making another.
bool CProcessControl::Create()
{
    if (!m_sink)
        return false;
    if (!m_hWnd) {
        RECT none{0, 0, 0, 0};
        // Hidden and without a parent: it stands for a child of the desktop window.
        if (!CWnd::CreateEx(0, nullptr, "", WS_POPUP, none, nullptr, kControlId))
            return false;
    }
    return true;
}

bool CProcessControl::Close()
{
    // Records still waiting are dropped, not delivered. m_sink stays, so Create can follow without
    // a new SetSink.
    m_queue.Clear();
    if (m_hWnd)
        DestroyWindow();
    return true;
}

bool CProcessControl::SendData(HWND target, WORD mainId, WORD subId, const void* data, WORD size)
{
    return SendPacket(target, IDT_ASYNCHRONISM, mainId, subId, data, size);
}

bool CProcessControl::SendCommand(HWND target, WORD mainId, WORD subId)
{
    return SendPacket(target, IDT_ASYNCHRONISM, mainId, subId, nullptr, 0);
}

bool CProcessControl::SendDataImmediate(HWND target, WORD mainId, WORD subId, const void* data, WORD size)
{
    return SendPacket(target, IDT_IMMEDIATE, mainId, subId, data, size);
}

// Builds the packet OnCopyData checks: version, total length, main id and sub id as words at
// offsets 0, 2, 4 and 6, then the data. For 10 bytes of data the length word is kPacketHeaderSize
// + 10.
bool CProcessControl::SendPacket(HWND target, uintptr_t kind, WORD mainId, WORD subId, const void* data, WORD size)
{
    bool remote = IsCopyDataPeer(target);
    if (!IsWindow(m_hWnd) || (!remote && !IsWindow(target)))
        return false;
    // Null data makes a packet of the header alone, whatever size the caller gave.
    if (!data)
        size = 0;
    if (size > kMaxPacketData)
        return false;
    uint8_t packet[kPacketHeaderSize + kMaxPacketData];
    PutWord(packet, kPacketVersion);
    PutWord(packet + 2, static_cast<WORD>(kPacketHeaderSize + size));
    PutWord(packet + 4, mainId);
    PutWord(packet + 6, subId);
    if (size)
        std::memcpy(packet + kPacketHeaderSize, data, size);
    COPYDATASTRUCT copy{kind, static_cast<DWORD>(kPacketHeaderSize + size), packet};
    if (remote)
        SendCopyData(target, &copy);
    else
        ::SendMessage(target, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&copy));
    // True means the packet was handed over; the receiver's answer is not looked at, so a refused
    // packet counts as sent too.
    return true;
}

LRESULT CProcessControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA)
        return OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    if (message == LobbyMessage::kAsynchronismData)
        return OnMessageAsynchronismData();
    return CWnd::WindowProc(message, wParam, lParam);
}

// Immediate packets reach the sink inside this call, asynchronous ones through the queue and a
// posted message. An immediate packet can therefore overtake asynchronous ones sent before it.
BOOL CProcessControl::OnCopyData(HWND sender, const COPYDATASTRUCT* copy)
{
    LogFormat(LOG_INFO, "CProcessControl::OnCopyData, TickCount=%llu", Tick());
    if (!m_sink || !copy || copy->cbData < kPacketHeaderSize || !copy->lpData)
        return FALSE;
    const uint8_t* packet = static_cast<const uint8_t*>(copy->lpData);
    // A packet carries at most kMaxPacketData bytes of data; a larger one (the link takes up to
    // 64 KiB) is no packet of this format.
    if (GetWord(packet) != kPacketVersion || GetWord(packet + 2) != copy->cbData ||
        copy->cbData - kPacketHeaderSize > kMaxPacketData)
        return FALSE;
    WORD size = static_cast<WORD>(copy->cbData - kPacketHeaderSize);
    WORD mainId = GetWord(packet + 4), subId = GetWord(packet + 6);
    const uint8_t* data = packet + kPacketHeaderSize;

    if (copy->dwData == IDT_IMMEDIATE) {
        LogFormat(LOG_INFO, "CProcessControl::OnCopyData IDT_IMMEDIATE, TickCount=%llu", Tick());
        // data points into the sender's packet, so the sink has to copy whatever it wants to keep
        // after this call.
        m_sink->OnProcessControlData(mainId, subId, size ? data : nullptr, size, sender);
        return TRUE;
    }
    if (copy->dwData == IDT_ASYNCHRONISM) {
        LogFormat(LOG_INFO, "CProcessControl::OnCopyData IDT_ASYNCHRONISM, TickCount=%llu", Tick());
        // Without a sender nothing would post the record's message, and every later record
        // would come one message late: such a packet is not taken.
        if (!sender)
            return FALSE;
        uint8_t record[kMaxRecord];
        uint64_t from = reinterpret_cast<uintptr_t>(sender);
        std::memcpy(record, &from, 8);
        PutWord(record + 8, size);
        PutWord(record + 10, subId);
        PutWord(record + 12, mainId);
        std::memcpy(record + kRecordHeader, data, size);
        // One message is posted for each record accepted, and each message takes one record. With
        // 10 bytes of data the record is 14 + 10 = 24 bytes long.
        if (m_queue.Insert(static_cast<uint16_t>(IDT_ASYNCHRONISM), record, kRecordHeader + size))
            PostMessage(LobbyMessage::kAsynchronismData, reinterpret_cast<WPARAM>(sender),
                        static_cast<LPARAM>(copy->cbData));
        return TRUE;
    }
    // A well-formed packet of any other kind is answered TRUE but goes to no one.
    return TRUE;
}

LRESULT CProcessControl::OnMessageAsynchronismData()
{
    LogFormat(LOG_INFO, "CProcessControl::OnMessageAsynchronismData, TickCount=%llu", Tick());
    uint8_t record[kMaxRecord];
    uint16_t kind = 0;
    size_t length = 0;
    // Take comes before the sink test, so a record is used up even when no sink is set, and
    // records and messages stay paired.
    if (!m_queue.Take(&kind, record, sizeof(record), &length) || length < kRecordHeader || !m_sink)
        return 0;
    uint64_t from = 0;
    std::memcpy(&from, record, 8);
    WORD size = GetWord(record + 8);
    // The stored size must fit the length the queue returned, or the sink would be given bytes
    // beyond the record.
    if (kRecordHeader + size > length)
        return 0;
    m_sink->OnProcessControlData(GetWord(record + 12), GetWord(record + 10), size ? record + kRecordHeader : nullptr,
                                 size, reinterpret_cast<HWND>(static_cast<uintptr_t>(from)));
    return 0;
}

extern "C" __attribute__((visibility("default"))) void* CreateProcessControl(const GUID* id, DWORD version)
{
    CProcessControl* control = new (std::nothrow) CProcessControl;
    if (!control)
        return nullptr;
    // The caller gets the interface asked for and ends the object with Release. An unknown id or
    // version frees the object at once and gives null.
    void* answer = control->QueryInterface(id, version);
    if (!answer)
        control->Release();
    return answer;
}
