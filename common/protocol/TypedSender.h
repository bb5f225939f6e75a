// The common step of every typed sender: encode one record into a buffer of its own and send it.
#pragma once

#include <cstdint>

#include "foundation/indir/IndirConnect.h"
#include "foundation/stream/BinaryStream.h"

// A record's writer: Serialize followed by the id.
template <typename Record> using RecordWriter = CBinaryStream& (*)(CBinaryStream&, const Record&);

// How an id is sent (the Send of SendTyped): its record, encoded by its writer.
template <typename Record, RecordWriter<Record> Writer> struct EncodedSend {
    using Type = Record;
    static constexpr bool kRaw = false;
    static constexpr RecordWriter<Record> Write = Writer;
};

// How an id whose body is one int32 is sent: as 4 raw bytes.
struct RawIntSend {
    using Type = int32_t;
    static constexpr bool kRaw = true;
};

// Base of the sender families. Safe from any thread: each send encodes into a 4084-byte buffer on
// its own stack, so two sends never share a buffer; GetSendLink must be safe from any thread too.
class CTypedSender {
public:
    // What a family logs when a record does not fit in one message.
    enum class Failure { Silent, LogMemcpyError };

protected:
    // debugText, when set, is logged at debug level before each send.
    explicit CTypedSender(Failure failure, const char* debugText = nullptr) : m_failure(failure), m_debugText(debugText)
    {}
    virtual ~CTypedSender() = default;

    // The connection to send on when the family's check passes (the connection exists, and for
    // every family but the local link, the client is connected); null otherwise.
    virtual IIndirConnect* GetSendLink() = 0;

    // Encodes the record with its writer and sends it with header values h1, h2, 0, 0. False
    // when the check fails, when the record does not fit in 4084 bytes (nothing is sent) or
    // when the connection refuses the message.
    template <typename Record>
    bool SendRecord(int32_t id, RecordWriter<Record> write, const Record& record, int32_t h1, int32_t h2)
    {
        IIndirConnect* link = GetSendLink();
        if (!link)
            return false;
        uint8_t buffer[IIndirConnect::kMaxBody];
        CBinaryStream stream(false);
        stream.Attach(buffer, sizeof buffer, CBinaryStream::MODE_WRITE);
        try {
            write(stream, record);
        } catch (const biosexception&) {
            ReportTooLong();
            return false;
        }
        return SendBody(link, id, buffer, stream.Written(), h1, h2);
    }

    // SendRecord of the record pointed at; false for a null record.
    template <typename Record>
    bool SendIf(int32_t id, RecordWriter<Record> write, const Record* record, int32_t h1, int32_t h2)
    {
        return record && SendRecord(id, write, *record, h1, h2);
    }

    // Sends the record as the id's send trait (EncodedSend or RawIntSend) says.
    template <typename Send> bool SendTyped(int32_t id, const typename Send::Type& record, int32_t h1, int32_t h2)
    {
        if constexpr (Send::kRaw)
            return SendRawInt(id, record, h1, h2);
        else
            return SendRecord(id, Send::Write, record, h1, h2);
    }

    // A body of one int32, copied as 4 raw bytes without the stream.
    bool SendRawInt(int32_t id, int32_t value, int32_t h1, int32_t h2);

private:
    void ReportTooLong() const;
    bool SendBody(IIndirConnect* link, int32_t id, const uint8_t* body, size_t length, int32_t h1, int32_t h2);

    Failure m_failure;
    const char* m_debugText;
};
