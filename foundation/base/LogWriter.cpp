// The log writer thread "logthread" and its queue of pooled records.
#include "LogWriter.h"

#include "Clock.h"
#include "SystemUtil.h"

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

const char* const kLevelTags[] = {" [DEBUG] ", " [INFO ] ", " [WARN ] ", " [ERROR] "};

struct LocalDate {
    int year, month, day;  // month 1-12
};

LocalDate TodayLocal()
{
    time_t now = static_cast<time_t>(GetUnixSeconds());
    tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

}  // namespace

std::string FormatLogTime(int64_t unixSeconds)
{
    time_t shifted = static_cast<time_t>(unixSeconds + 8 * 3600);
    tm parts{};
    gmtime_r(&shifted, &parts);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

CLogWriter::CLogWriter() : CNamedThread("logthread") {}

CLogWriter::~CLogWriter()
{
    m_wake.Set();
    Stop(1000);
    if (m_file)
        std::fclose(m_file);
}

void CLogWriter::Init(const char* name, int toFile, int level, ILogSink* sink)
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    CAutoLock lock(m_lock);
    if (m_initialised.load())
        return;
    m_logFolder = GetModulePath() + "log/";
    m_toFile = toFile;
    m_sink = sink;
    m_name = name ? name : "";
    MakeMonthFolder();
    m_wake.Reset();
    m_minLevel.store(level < 0 ? 0 : (level > 3 ? LOG_OFF : level));
    m_initialised.store(true);
    Start();
}

void CLogWriter::Close()
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    // The writer takes m_lock for every record: stop it before taking the lock ourselves.
    m_wake.Set();
    Stop(500);
    CAutoLock lock(m_lock);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    for (LogRecord* record : m_queue)
        delete record;
    m_queue.clear();
    LogRecord::FreeList().FreeAll();
    m_initialised.store(false);
}

bool CLogWriter::Passes(int level) const
{
    int minimum = m_minLevel.load(std::memory_order_relaxed);
    return m_initialised.load(std::memory_order_acquire) && minimum != LOG_OFF && level >= minimum;
}

void CLogWriter::Write(int level, const char* text, size_t length)
{
    LogRecord* record = new LogRecord;
    record->level = static_cast<uint8_t>(level < 0 ? 0 : (level > 3 ? 3 : level));
    record->length = static_cast<int32_t>(length > 1023 ? 1023 : length);
    std::memcpy(record->text, text, static_cast<size_t>(record->length));
    record->text[record->length] = '\0';
    {
        CAutoLock lock(m_lock);
        if (m_initialised.load() && m_queue.size() < kMaxQueued) {
            m_queue.push_back(record);
            return;
        }
    }
    delete record;  // queue full or logger closed meanwhile: the line is lost
}

bool CLogWriter::WaitIdle(uint32_t ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            CAutoLock lock(m_lock);
            if (m_queue.empty() && !m_writing.load())
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

LogRecord* CLogWriter::PopRecord()
{
    CAutoLock lock(m_lock);
    if (m_queue.empty())
        return nullptr;
    LogRecord* record = m_queue.front();
    m_queue.pop_front();
    m_writing.store(true);
    return record;
}

void CLogWriter::Run()
{
    while (IsRunning()) {
        LogRecord* record = PopRecord();
        if (!record) {
            m_wake.Wait(200);  // idle; Close sets the event so that stopping does not wait
            continue;
        }
        WriteRecord(record->level, record->text);
        delete record;
        m_writing.store(false);
    }
}

void CLogWriter::MakeMonthFolder()
{
    m_folderReady = false;
    LocalDate today = TodayLocal();
    if (!EnsureFolder(m_logFolder))
        return;
    char month[48];
    std::snprintf(month, sizeof(month), "%d-%d/", today.year, today.month);
    m_monthFolder = m_logFolder + month;
    if (EnsureFolder(m_monthFolder)) {
        m_folderReady = true;
        m_folderMonth = today.month - 1;
    }
}

bool CLogWriter::OpenDayFile(int year, int month, int day, bool monthChanged)
{
    if (m_file && m_fileDay == day && !monthChanged)
        return true;
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    char file[64];
    std::snprintf(file, sizeof(file), "_%04d-%02d-%02d.log", year, month, day);
    m_file = std::fopen((m_monthFolder + m_name + file).c_str(), "a");
    if (!m_file)
        return false;
    m_fileDay = day;
    return true;
}

void CLogWriter::WriteRecord(int level, const char* text)
{
    std::string time = FormatLogTime(GetUnixSeconds());
    if (!m_toFile) {
        std::printf("%s%s%s\n", time.c_str(), kLevelTags[level], text);
        std::fflush(stdout);
        return;
    }
    LocalDate today = TodayLocal();
    bool monthChanged = false;
    if (today.month - 1 != m_folderMonth) {
        MakeMonthFolder();
        monthChanged = true;
    }
    if (!m_folderReady || !OpenDayFile(today.year, today.month, today.day, monthChanged))
        return;
    std::string line = time + kLevelTags[level] + text;
    std::fputs(line.c_str(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
    if (m_sink)
        m_sink->OnLogLine(line.c_str());
}

CLogWriter& TheLogWriter()
{
    static CLogWriter writer;
    return writer;
}

void LogInit(const char* name, int toFile, int level, ILogSink* sink)
{
    TheLogWriter().Init(name, toFile, level, sink);
}

void LogClose()
{
    TheLogWriter().Close();
}

void Log(int level, const char* text)
{
    CLogWriter& writer = TheLogWriter();
    if (!writer.Passes(level))
        return;
    writer.Write(level, text, std::strlen(text));
}

void LogFormat(int level, const char* format, ...)
{
    CLogWriter& writer = TheLogWriter();
    if (!writer.Passes(level))
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (n < 0)
        return;
    writer.Write(level, text, static_cast<size_t>(n) > 1023 ? 1023 : static_cast<size_t>(n));
}

bool LogWaitIdle(uint32_t ms)
{
    return TheLogWriter().WaitIdle(ms);
}
