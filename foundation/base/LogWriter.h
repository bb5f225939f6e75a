// The log writer thread "logthread" and its queue of pooled records.
#pragma once

#include "CritSec.h"
#include "FreeList.h"
#include "ManualEvent.h"
#include "Log.h"
#include "NamedThread.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

// One queued line in a pooled block.
struct LogRecord : CPooled<LogRecord, 5> {
    virtual ~LogRecord() = default;
    uint8_t level = 0;
    int32_t length = 0;
    char text[1024];
};

// Callers on any thread queue records under m_lock; only the writer thread touches the file,
// the folder names after Init, and the sink. Init and Close are serialised by m_lifeLock.
class CLogWriter : public CNamedThread {
public:
    static constexpr size_t kMaxQueued = 1024;

    CLogWriter();
    ~CLogWriter() override;

    void Init(const char* name, int toFile, int level, ILogSink* sink);
    void Close();
    void Write(int level, const char* text, size_t length);
    bool Passes(int level) const;
    bool WaitIdle(uint32_t ms);

protected:
    void Run() override;

private:
    LogRecord* PopRecord();
    void WriteRecord(int level, const char* text);
    void MakeMonthFolder();
    bool OpenDayFile(int year, int month, int day, bool monthChanged);

    std::mutex m_lifeLock;
    CCritSec m_lock;
    std::deque<LogRecord*> m_queue;
    std::string m_logFolder;
    std::string m_monthFolder;
    std::string m_name;
    std::atomic<bool> m_initialised{false};
    bool m_folderReady = false;
    std::atomic<int> m_minLevel{LOG_OFF};
    int m_toFile = 1;
    ILogSink* m_sink = nullptr;
    std::FILE* m_file = nullptr;
    int m_fileDay = 0;
    int m_folderMonth = 0;
    std::atomic<bool> m_writing{false};
    CManualEvent m_wake;
};

// The global logger behind LogInit, Log, LogFormat and LogClose.
CLogWriter& TheLogWriter();
