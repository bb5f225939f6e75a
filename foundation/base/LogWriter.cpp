// The log writer thread "logthread" and its queue of pooled records.
#include "LogWriter.h"

#include "Clock.h"
#include "SystemUtil.h"
#include "WholeTransfer.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    Stop(1000);
    if (m_file >= 0)
        close(m_file);
}

void CLogWriter::Init(const char* name, int toFile, int level, ILogSink* sink)
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    if (m_initialised.load())
        return;
    m_logFolder = m_folderSetting.empty() ? GetModulePath() + "log/" : m_folderSetting;
    m_toFile = toFile;
    m_sink = sink;
    m_name = name ? name : "";
    MakeMonthFolder();
    m_wake.Reset();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_counts[0] = m_counts[1] = 0;
        m_writerIdle = false;
    }
    m_timeSeconds = -1;
    m_dateSeconds = -1;
    m_folded.clear();
    m_foldSecond = -1;
    m_minLevel.store(level < 0 ? 0 : (level > 3 ? LOG_OFF : level));
    m_initialised.store(true);
    Start();
}

void CLogWriter::SetFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    m_folderSetting = folder;
}

void CLogWriter::Close()
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    m_initialised.store(false);
    Stop(500);
    if (m_file >= 0) {
        close(m_file);
        m_file = -1;
    }
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_counts[0] = m_counts[1] = 0;
}

void CLogWriter::SetFileCap(uint64_t bytes)
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    m_fileCap = bytes;
}

bool CLogWriter::Passes(int level) const
{
    int minimum = m_minLevel.load(std::memory_order_relaxed);
    return m_initialised.load(std::memory_order_acquire) && minimum != LOG_OFF && level >= minimum;
}

void CLogWriter::Write(int level, const char* text, size_t length)
{
    const size_t kept = length > 1023 ? 1023 : length;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        size_t& count = m_counts[m_filling];
        // Queue full or logger closed meanwhile: the line is lost.
        if (!m_initialised.load(std::memory_order_relaxed) || count >= kMaxQueued)
            return;
        LogRecord& record = m_records[m_filling][count++];
        record.level = static_cast<uint8_t>(level < 0 ? 0 : (level > 3 ? 3 : level));
        record.length = static_cast<int32_t>(kept);
        std::memcpy(record.text, text, kept);
        record.text[kept] = '\0';
        if (m_writerIdle) {
            m_writerIdle = false;
            wake = true;
        }
    }
    if (wake)
        m_wake.Set();
}

bool CLogWriter::WaitIdle(uint32_t ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            if (m_counts[m_filling] == 0 && !m_writing.load())
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void CLogWriter::WakeForStop()
{
    m_wake.Set();
}

LogRecord* CLogWriter::TakeBatch(size_t* count, bool goIdle)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    const int full = m_filling;
    *count = m_counts[full];
    if (*count == 0) {
        if (!goIdle)
            return nullptr;
        // Reset under the lock: a caller that queues after this sees the writer idle and wakes it.
        m_wake.Reset();
        m_writerIdle = true;
        return nullptr;
    }
    m_filling = 1 - full;
    m_counts[m_filling] = 0;
    m_writing.store(true);
    return m_records[full];
}

void CLogWriter::Run()
{
    bool busy = false;  // the last round wrote something
    while (IsRunning()) {
        size_t count = 0;
        const LogRecord* batch = TakeBatch(&count, !busy);
        if (!batch) {
            if (busy) {
                // Lines came a moment ago: more are likely. A short nap lets them gather into one
                // batch without each caller paying for a wake-up.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                busy = false;
                continue;
            }
            // Idle until a line arrives or Stop wakes it; a stop asked before the reset is seen here.
            if (!IsRunning())
                break;
            m_wake.Wait(CManualEvent::kInfinite);
            continue;
        }
        WriteBatch(batch, count);
        m_writing.store(false);
        busy = true;
    }
    WriteFoldCounts();
    FlushBatch();
}

void CLogWriter::WriteBatch(const LogRecord* records, size_t count)
{
    // A log folder that could not be made is tried again with each batch, so that lines reach the
    // file again as soon as it can be written.
    if (m_toFile && !m_folderReady)
        MakeMonthFolder();
    for (size_t i = 0; i < count; ++i)
        WriteRecord(records[i].level, records[i].text);
    FlushBatch();
}

void CLogWriter::FlushBatch()
{
    if (m_batch.empty())
        return;
    size_t markSize = 0;  // what goes before the batch: the end of a cut line, the count of lost lines
    if (m_fileMidLine || m_lostLines > 0) {
        std::string mark = m_fileMidLine ? "\n" : "";
        if (m_lostLines > 0)
            mark += LostLinesLine();
        m_batch.insert(0, mark);
        markSize = mark.size();
    }
    const size_t written = WriteWhole(m_file, m_batch.data(), m_batch.size());
    m_fileBytes += written;
    if (written == m_batch.size()) {
        m_lostLines = 0;
        m_fileMidLine = false;
    } else {
        // A full disk: every line whose end did not reach the file is lost, and counted.
        if (written > 0)
            m_fileMidLine = m_batch[written - 1] != '\n';
        if (written >= markSize)
            m_lostLines = static_cast<uint64_t>(
                std::count(m_batch.begin() + static_cast<std::ptrdiff_t>(written), m_batch.end(), '\n'));
        else
            m_lostLines += m_batchLines;
    }
    m_batch.clear();
    m_batchLines = 0;
}

std::string CLogWriter::LostLinesLine()
{
    char text[160];
    std::snprintf(text, sizeof(text),
                  "CLogWriter: %llu lines of the log were lost (the log file could not be written)\n",
                  static_cast<unsigned long long>(m_lostLines));
    return TimeText(GetUnixSeconds()) + kLevelTags[LOG_WARN] + text;
}

const std::string& CLogWriter::TimeText(int64_t unixSeconds)
{
    if (unixSeconds != m_timeSeconds) {
        m_timeText = FormatLogTime(unixSeconds);
        m_timeSeconds = unixSeconds;
    }
    return m_timeText;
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
    if (m_file >= 0 && m_fileDay == day && !monthChanged)
        return true;
    if (m_file >= 0) {
        WriteFoldCounts();
        FlushBatch();  // the lines gathered so far belong to the file being closed
        close(m_file);
        m_file = -1;
        m_fileMidLine = false;
    }
    char file[64];
    std::snprintf(file, sizeof(file), "_%04d-%02d-%02d.log", year, month, day);
    m_file = open((m_monthFolder + m_name + file).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_file < 0)
        return false;
    m_fileDay = day;
    struct stat info {};
    m_fileBytes = fstat(m_file, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    m_fileCapped = false;
    return true;
}

void CLogWriter::WriteRecord(int level, const char* text)
{
    const int64_t now = GetUnixSeconds();
    const std::string& time = TimeText(now);
    if (!m_toFile) {
        std::printf("%s%s%s\n", time.c_str(), kLevelTags[level], text);
        std::fflush(stdout);
        return;
    }
    if (now != m_dateSeconds) {
        const LocalDate date = TodayLocal();
        m_today[0] = date.year;
        m_today[1] = date.month;
        m_today[2] = date.day;
        m_dateSeconds = now;
    }
    const LocalDate today{m_today[0], m_today[1], m_today[2]};
    bool monthChanged = false;
    if (today.month - 1 != m_folderMonth) {
        MakeMonthFolder();
        monthChanged = true;
    }
    const bool fileReady = m_folderReady && OpenDayFile(today.year, today.month, today.day, monthChanged);
    m_line.assign(time).append(kLevelTags[level]).append(text);
    // The console copy never depends on the file.
    if (m_sink)
        m_sink->OnLogLine(m_line.c_str());
    if (!fileReady) {
        ++m_lostLines;
        return;
    }
    if (!Folded(level, text, now))
        AppendFileLine(m_line);
}

bool CLogWriter::Folded(int level, const char* text, int64_t now)
{
    if (now != m_foldSecond) {
        WriteFoldCounts();
        m_foldSecond = now;
    }
    for (FoldedLine& line : m_folded)
        if (line.level == level && line.text == text) {
            ++line.repeats;
            return true;
        }
    if (m_folded.size() < kFoldKinds)
        m_folded.push_back({level, text, 0});
    return false;
}

void CLogWriter::WriteFoldCounts()
{
    for (const FoldedLine& line : m_folded) {
        if (line.repeats == 0)
            continue;
        char text[320];
        std::snprintf(text, sizeof(text), "CLogWriter: the line \"%.200s\" came %llu more times", line.text.c_str(),
                      static_cast<unsigned long long>(line.repeats));
        AppendFileLine(TimeText(m_foldSecond) + kLevelTags[line.level] + text);
    }
    m_folded.clear();
}

void CLogWriter::AppendFileLine(const std::string& line)
{
    if (m_fileCapped)
        return;
    // The batch's lines gather in one buffer written at once (FlushBatch).
    const uint64_t markRoom = 256;  // the mark always fits under the cap
    if (m_fileBytes + m_batch.size() + line.size() + 1 + markRoom > m_fileCap) {
        char text[160];
        std::snprintf(text, sizeof(text),
                      "CLogWriter: the log file reached %llu bytes; the lines after this one are dropped",
                      static_cast<unsigned long long>(m_fileCap));
        m_batch.append(TimeText(GetUnixSeconds())).append(kLevelTags[LOG_WARN]).append(text).push_back('\n');
        m_fileCapped = true;
        return;
    }
    m_batch.append(line).push_back('\n');
    ++m_batchLines;
}

namespace {

void CloseTheLogWriterAtExit()
{
    TheLogWriter().Close();
}

}  // namespace

// Never destroyed: a thread still running as the process exits (one the exit cut short, a
// library's) may log after the log has ended, and then finds it closed, which takes no line. The
// exit hook closes it where its destructor would have run.
CLogWriter& TheLogWriter()
{
    alignas(CLogWriter) static unsigned char storage[sizeof(CLogWriter)];
    static CLogWriter* const writer = [] {
        CLogWriter* made = new (storage) CLogWriter();
        std::atexit(&CloseTheLogWriterAtExit);
        return made;
    }();
    return *writer;
}

void LogInit(const char* name, int toFile, int level, ILogSink* sink)
{
    TheLogWriter().Init(name, toFile, level, sink);
}

void LogSetFolder(const std::string& folder)
{
    TheLogWriter().SetFolder(folder);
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
