// The records the lobby and the updater exchange in the pipe's data messages, and their layouts.
#include "LobbyUpdaterMessage.h"

#include "foundation/util/TextConv.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns message structs into flat byte records and back. A Write function sizes a RecordWriter,
// puts each field at its fixed offset and takes the bytes out. The matching Read function first
// has IsWhole compare the received length and id with kLayouts, and only then lets a RecordReader,
// which checks no bounds itself, pick the fields up at the same offsets. An offset changed on one
// side must therefore change on the other, and in the table when the record's size moves.
struct Layout {
    uint32_t id;
    uint32_t size;
};

// Each size is where the last fixed field ends: in 12820 the lobby path starts at 3868 and takes
// 260 bytes, giving 4128. The readers' bounds rest on these numbers, so an entry that is too small
// would let them read past the body.
constexpr Layout kLayouts[] = {
    {MSG_ADD_UPDATE_SERVER, 1040}, {MSG_START_TASK, 3596},   {MSG_TASK_STATUS, 1548},  {MSG_UPDATE_AFTER_EXIT, 4128},
    {MSG_LOBBY_UPDATE_RESULT, 12}, {MSG_CLOSE_UPDATER, 12},  {MSG_SET_WINDOW_POS, 32}, {MSG_KEY_CASE, 12},
    {MSG_LOBBY_VALUE, 12},         {MSG_UPDATER_REPORT, 24}, {MSG_CLOSE_LOBBY, 12},    {MSG_LOBBY_SIGNAL, 8},
};

// Builds one record: cleared to zero, the head filled in.
class RecordWriter {
public:
    // The size must cover the 8-byte head and each field put later, since the Put methods do not
    // check offsets.
    RecordWriter(uint32_t id, uint32_t size) : m_bytes(size, 0)
    {
        PutInt(0, static_cast<int32_t>(size));
        PutInt(4, static_cast<int32_t>(id));
    }
    void PutInt(size_t offset, int32_t value)
    {
        // Shifting an unsigned value fixes the byte order whatever the host's is: 12818 (0x3212)
        // is stored as 12 32 00 00 in hex.
        const auto v = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // A name, key, address, path or version: whole, or the record is not made.
    void PutName(size_t offset, size_t size, const std::string& text)
    {
        // A text of exactly size bytes still fits, without a terminator. One failure marks the
        // whole record; later fields are still put, and Take then discards the lot.
        if (text.size() > size || text.find('\0') != std::string::npos)
            m_whole = false;
        else
            std::memcpy(m_bytes.data() + offset, text.data(), text.size());
    }
    // A text for the player, cut to its array at a whole character.
    void PutText(size_t offset, size_t size, const std::string& text)
    {
        // Unlike PutName this never clears m_whole, so a long text shortens the field but does not
        // cost the record.
        std::memcpy(m_bytes.data() + offset, text.data(), GbkPrefixLength(text.c_str(), size));
    }
    // The record; empty when a name did not fit.
    uint8_t* Data() { return m_bytes.data(); }
    // Moves the buffer out, so a writer is good for one Take, as its last call.
    std::vector<uint8_t> Take() { return m_whole ? std::move(m_bytes) : std::vector<uint8_t>(); }

private:
    std::vector<uint8_t> m_bytes;
    bool m_whole = true;
};

// Reads fields of a body already known to hold the whole layout.
class RecordReader {
public:
    // Keeps only a pointer: the body must outlive the reader. The strings it returns are copies
    // and may outlive both.
    explicit RecordReader(const void* body) : m_bytes(static_cast<const uint8_t*>(body)) {}
    int32_t Int(size_t offset) const
    {
        // Going byte by byte lets the body sit at any alignment, and widening before the shift
        // keeps a top byte of 0x80 or more out of a signed shift.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(m_bytes[offset + i]) << (8 * i);
        return static_cast<int32_t>(v);
    }
    std::string Text(size_t offset, size_t size) const
    {
        const auto* start = reinterpret_cast<const char*>(m_bytes + offset);
        // strnlen stops at the array's end, so a 256-byte key that fills its array comes back
        // whole and does not run on into the next field.
        return std::string(start, strnlen(start, size));
    }

private:
    const uint8_t* m_bytes;
};

// The task fields that 12818 and 12820 share, at the same offsets (8 to 3596).
template <class Task> void PutTask(RecordWriter& writer, const Task& task)
{
    // Both message structs use the same names for these fields, which is what lets one template
    // serve them. ReadTask must mirror each offset and size here.
    writer.PutInt(8, task.serverType);
    writer.PutName(12, 256, task.name);
    writer.PutName(268, 256, task.key);
    writer.PutName(524, 1024, task.localPath);
    writer.PutName(1548, 1024, task.netPath);
    writer.PutName(2572, 1024, task.tempPath);
}

template <class Task> void ReadTask(const RecordReader& reader, Task* task)
{
    task->serverType = reader.Int(8);
    task->name = reader.Text(12, 256);
    task->key = reader.Text(268, 256);
    task->localPath = reader.Text(524, 1024);
    task->netPath = reader.Text(1548, 1024);
    task->tempPath = reader.Text(2572, 1024);
}

// True when the body is a record of the id with its whole layout.
bool IsWhole(const void* body, size_t length, uint32_t id)
{
    LobbyUpdaterHead head;
    // The id test is needed as well as the length test, because the head of a different or unknown
    // record also reads successfully.
    return body && ReadLobbyUpdaterHead(body, length, &head) && head.id == id;
}

}  // namespace

uint32_t LobbyUpdaterMessageSize(uint32_t id)
{
    for (const Layout& layout : kLayouts)
        if (layout.id == id)
            return layout.size;
    return 0;
}

bool ReadLobbyUpdaterHead(const void* body, size_t length, LobbyUpdaterHead* head)
{
    // The id lies in bytes 4 to 7, so it can be read only once 8 bytes are known to be there.
    if (!body || length < 8)
        return false;
    RecordReader reader(body);
    const auto id = static_cast<uint32_t>(reader.Int(4));
    // An unknown id has layout size 0, so this test cannot refuse it. The length compared is the
    // received one, not the size field in the head.
    if (length < LobbyUpdaterMessageSize(id))
        return false;
    head->size = static_cast<uint32_t>(reader.Int(0));
    head->id = id;
    return true;
}

std::vector<uint8_t> WriteAddUpdateServer(const AddUpdateServerMessage& message)
{
    RecordWriter writer(MSG_ADD_UPDATE_SERVER, 1040);
    writer.PutName(8, 1024, message.address);
    writer.PutInt(1032, message.type);
    writer.PutInt(1036, message.extra);
    return writer.Take();
}

bool ReadAddUpdateServer(const void* body, size_t length, AddUpdateServerMessage* out)
{
    if (!IsWhole(body, length, MSG_ADD_UPDATE_SERVER))
        return false;
    RecordReader reader(body);
    out->address = reader.Text(8, 1024);
    out->type = reader.Int(1032);
    out->extra = reader.Int(1036);
    return true;
}

std::vector<uint8_t> WriteStartTask(const StartTaskMessage& message)
{
    RecordWriter writer(MSG_START_TASK, 3596);
    PutTask(writer, message);
    return writer.Take();
}

bool ReadStartTask(const void* body, size_t length, StartTaskMessage* out)
{
    if (!IsWhole(body, length, MSG_START_TASK))
        return false;
    // ReadTask copies the fields out before the temporary reader goes away.
    ReadTask(RecordReader(body), out);
    return true;
}

std::vector<uint8_t> WriteTaskStatus(const TaskStatusMessage& message)
{
    RecordWriter writer(MSG_TASK_STATUS, 1548);
    writer.PutName(8, 256, message.key);
    writer.PutName(264, 256, message.name);
    writer.PutInt(520, message.status);
    writer.PutText(524, 1024, message.text);
    return writer.Take();
}

bool ReadTaskStatus(const void* body, size_t length, TaskStatusMessage* out)
{
    if (!IsWhole(body, length, MSG_TASK_STATUS))
        return false;
    RecordReader reader(body);
    out->key = reader.Text(8, 256);
    out->name = reader.Text(264, 256);
    out->status = reader.Int(520);
    out->text = reader.Text(524, 1024);
    return true;
}

std::vector<uint8_t> WriteUpdateAfterExit(const UpdateAfterExitMessage& message)
{
    RecordWriter writer(MSG_UPDATE_AFTER_EXIT, 4128);
    PutTask(writer, message);
    // The fields special to 12820 begin at 3596, where the shared task block ends.
    writer.PutInt(3596, message.mode);
    writer.PutInt(3600, message.flags);
    writer.PutInt(3604, message.stay);
    writer.PutName(3608, 260, message.version);
    writer.PutName(3868, 260, message.lobbyPath);
    return writer.Take();
}

bool ReadUpdateAfterExit(const void* body, size_t length, UpdateAfterExitMessage* out)
{
    if (!IsWhole(body, length, MSG_UPDATE_AFTER_EXIT))
        return false;
    RecordReader reader(body);
    ReadTask(reader, out);
    out->mode = reader.Int(3596);
    out->flags = reader.Int(3600);
    out->stay = reader.Int(3604);
    out->version = reader.Text(3608, 260);
    out->lobbyPath = reader.Text(3868, 260);
    return true;
}

std::vector<uint8_t> WriteLobbyUpdateResult(const LobbyUpdateResultMessage& message)
{
    // The text and its terminator make up the rest of the record.
    const auto size = static_cast<uint32_t>(12 + message.text.size() + 1);
    // The size varies here: the text "ok" makes 12 + 2 + 1 = 15 bytes, and an empty text makes 13.
    // The terminator is the zero the writer cleared the buffer to.
    RecordWriter writer(MSG_LOBBY_UPDATE_RESULT, size);
    writer.PutInt(8, message.error);
    std::memcpy(writer.Data() + 12, message.text.data(), message.text.size());
    return writer.Take();
}

bool ReadLobbyUpdateResult(const void* body, size_t length, LobbyUpdateResultMessage* out)
{
    if (!IsWhole(body, length, MSG_LOBBY_UPDATE_RESULT))
        return false;
    RecordReader reader(body);
    out->error = reader.Int(8);
    // IsWhole has ensured at least 12 bytes, so the subtraction cannot wrap. A record of exactly
    // 12 gives an empty text.
    out->text = reader.Text(12, length - 12);
    return true;
}

std::vector<uint8_t> WriteSetWindowPos(const SetWindowPosMessage& message)
{
    RecordWriter writer(MSG_SET_WINDOW_POS, 32);
    writer.PutInt(8, message.insertAfter);
    writer.PutInt(12, message.x);
    writer.PutInt(16, message.y);
    writer.PutInt(20, message.cx);
    writer.PutInt(24, message.cy);
    writer.PutInt(28, message.flags);
    return writer.Take();
}

bool ReadSetWindowPos(const void* body, size_t length, SetWindowPosMessage* out)
{
    if (!IsWhole(body, length, MSG_SET_WINDOW_POS))
        return false;
    // The braces below fill the struct by position, so the offsets must follow the order in which
    // its members are declared.
    RecordReader reader(body);
    *out = {reader.Int(8), reader.Int(12), reader.Int(16), reader.Int(20), reader.Int(24), reader.Int(28)};
    return true;
}

std::vector<uint8_t> WriteUpdaterReport(const UpdaterReportMessage& message)
{
    RecordWriter writer(MSG_UPDATER_REPORT, 24);
    // The values land at 8, 12, 16 and 20, ending at the record's 24 bytes.
    for (int i = 0; i < 4; ++i)
        writer.PutInt(8 + 4 * i, message.values[i]);
    return writer.Take();
}

bool ReadUpdaterReport(const void* body, size_t length, UpdaterReportMessage* out)
{
    if (!IsWhole(body, length, MSG_UPDATER_REPORT))
        return false;
    RecordReader reader(body);
    for (int i = 0; i < 4; ++i)
        out->values[i] = reader.Int(8 + 4 * i);
    return true;
}

std::vector<uint8_t> WriteValueMessage(uint32_t id, int32_t value)
{
    // The id is stored as given, so the caller must pass one whose layout is a single value.
    RecordWriter writer(id, 12);
    writer.PutInt(8, value);
    return writer.Take();
}

bool ReadValueMessage(const void* body, size_t length, uint32_t id, int32_t* value)
{
    // 12821 also has a 12-byte layout, but its value is followed by a text, so it is left to its
    // own reader. The size test turns away unknown ids too, which IsWhole would accept with only 8
    // bytes, too few for the value at offset 8.
    if (LobbyUpdaterMessageSize(id) != 12 || id == MSG_LOBBY_UPDATE_RESULT || !IsWhole(body, length, id))
        return false;
    *value = RecordReader(body).Int(8);
    return true;
}

std::vector<uint8_t> WriteLobbySignal()
{
    // With no fields to put, the constructor's head is already the full record.
    return RecordWriter(MSG_LOBBY_SIGNAL, 8).Take();
}
