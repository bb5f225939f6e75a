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

size_t ILogSink::LineBytes(const char* line)
{
    return std::strlen(line) + 1;
}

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
    m_allowanceDay = 0;
    m_capped = false;
    m_fileReady = false;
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
    m_fileReady = false;
    m_allowance.Close();
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_counts[0] = m_counts[1] = 0;
}

void CLogWriter::SetDayCap(uint64_t bytes)
{
    std::lock_guard<std::mutex> life(m_lifeLock);
    m_dayCap = bytes;
}

bool CLogWriter::Passes(int level) const
{
    int minimum = m_minLevel.load(std::memory_order_relaxed);
    return m_initialised.load(std::memory_order_acquire) && minimum != LOG_OFF && level >= minimum;
}

void CLogWriter::Write(int level, bool kept, const char* text, size_t length)
{
    const size_t used = length > 1023 ? 1023 : length;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        size_t& count = m_counts[m_filling];
        // Queue full or logger closed meanwhile: the line is lost.
        if (!m_initialised.load(std::memory_order_relaxed) || count >= kMaxQueued + (kept ? kKeptRoom : 0))
            return;
        LogRecord& record = m_records[m_filling][count++];
        record.level = static_cast<uint8_t>(level < 0 ? 0 : (level > 3 ? 3 : level));
        record.kept = kept ? 1 : 0;
        record.length = static_cast<int32_t>(used);
        std::memcpy(record.text, text, used);
        record.text[used] = '\0';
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
    bool wake = false;
    {
        // The counts of the repeats folded so far are said too, so that a caller finds every line
        // it logged in the file, as itself or counted.
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_initialised.load()) {
            m_sayFoldCounts.store(true);
            wake = m_writerIdle;
            m_writerIdle = false;
        }
    }
    if (wake)
        m_wake.Set();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            if (m_counts[m_filling] == 0 && !m_writing.load() && (!m_sayFoldCounts.load() || !m_initialised.load()))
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
            if (m_sayFoldCounts.load()) {
                WriteFoldCounts();
                FlushBatch();
                m_sayFoldCounts.store(false);
                continue;
            }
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
    m_sayFoldCounts.store(false);
}

void CLogWriter::WriteBatch(const LogRecord* records, size_t count)
{
    // A log folder that could not be made is tried again with each batch, so that lines reach the
    // file again as soon as it can be written.
    if (m_toFile && !m_folderReady)
        MakeMonthFolder();
    for (size_t i = 0; i < count; ++i)
        WriteRecord(records[i].level, records[i].kept != 0, records[i].text);
    FlushBatch();
}

void CLogWriter::FlushBatch()
{
    if (m_batch.empty())
        return;
    size_t markSize = 0;  // what goes before the batch: the end of a cut line, the count of lost lines
    if (m_fileMidLine || m_lostLines > 0) {
        std::string mark = m_fileMidLine ? "\n" : "";
        if (m_lostLines > 0) {
            // Said within the reserve, as the marks are; when even that is spent, left unsaid.
            const std::string lost = LostLinesLine();
            if (m_allowance.Charge(lost.size(), m_dayCap + kKeptBytes, false))
                mark += lost;
        }
        m_batch.insert(0, mark);
        markSize = mark.size();
    }
    const size_t written = WriteWhole(m_file, m_batch.data(), m_batch.size());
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
        // The counts of the folder's days; without them this process counts alone.
        if (m_toFile)
            m_allowance.Open(m_monthFolder);
    }
}

void CLogWriter::OpenDayFile(int year, int month, int day, bool monthChanged)
{
    if (m_file >= 0 && m_fileDay == day && !monthChanged) {
        m_fileReady = true;
        return;
    }
    if (m_file >= 0) {
        FlushBatch();  // the lines gathered so far belong to the file being closed
        close(m_file);
        m_file = -1;
        m_fileMidLine = false;
    }
    m_fileReady = false;
    char file[64];
    std::snprintf(file, sizeof(file), "_%04d-%02d-%02d.log", year, month, day);
    m_file = open((m_monthFolder + m_name + file).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_file < 0)
        return;
    m_fileDay = day;
    m_fileReady = true;
}

void CLogWriter::WriteRecord(int level, bool kept, const char* text)
{
    const int64_t now = GetUnixSeconds();
    if (!m_toFile) {
        std::printf("%s%s%s\n", TimeText(now).c_str(), kLevelTags[level], text);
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
    const int day = today.year * 10000 + today.month * 100 + today.day;
    if (day != m_allowanceDay) {
        // The repeats of the day that ends are told in its file and charged to it.
        WriteFoldCounts();
        m_allowance.SetDay(today.day);
        m_allowanceDay = day;
        m_capped = false;
    }
    bool monthChanged = false;
    if (today.month - 1 != m_folderMonth) {
        MakeMonthFolder();
        monthChanged = true;
    }
    if (m_folderReady)
        OpenDayFile(today.year, today.month, today.day, monthChanged);
    else
        m_fileReady = false;
    // Past the allowance only kept lines are written: the others need not be looked at.
    if (m_capped && !kept)
        return;
    if (Folded(level, kept, text, now))
        return;
    m_line.assign(TimeText(now)).append(kLevelTags[level]).append(text);
    Emit(m_line, kept);
}

bool CLogWriter::Folded(int level, bool kept, const char* text, int64_t now)
{
    if (now != m_foldSecond) {
        WriteFoldCounts();
        m_foldSecond = now;
    }
    if (kept)
        return false;  // each is written as it comes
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
        m_foldLine.assign(TimeText(m_foldSecond)).append(kLevelTags[line.level]).append(text);
        Emit(m_foldLine, false);
    }
    m_folded.clear();
}

void CLogWriter::Emit(const std::string& line, bool kept)
{
    if (m_capped && !kept)
        return;
    if (Put(line, kept) || kept)
        return;
    m_capped = true;
    char text[200];
    std::snprintf(text, sizeof(text),
                  "CLogWriter: the logs of this folder reached %llu bytes today; the lines after this one are "
                  "dropped, but for those that say a program started or why it ends",
                  static_cast<unsigned long long>(m_dayCap));
    Put(TimeText(GetUnixSeconds()) + kLevelTags[LOG_WARN] + text, true);
}

bool CLogWriter::Put(const std::string& line, bool kept)
{
    const uint64_t bytes = (m_fileReady ? line.size() + 1 : 0) + (m_sink ? m_sink->LineBytes(line.c_str()) : 0);
    if (!m_allowance.Charge(bytes, kept ? m_dayCap + kKeptBytes : m_dayCap, !kept))
        return false;
    // The console copy never depends on the file.
    if (m_sink)
        m_sink->OnLogLine(line.c_str());
    if (!m_fileReady) {
        ++m_lostLines;
        return true;
    }
    // The batch's lines gather in one buffer written at once (FlushBatch).
    m_batch.append(line).push_back('\n');
    ++m_batchLines;
    return true;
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
    const bool kept = (level & LOG_KEEP) != 0;
    level &= ~LOG_KEEP;
    CLogWriter& writer = TheLogWriter();
    if (!writer.Passes(level))
        return;
    writer.Write(level, kept, text, std::strlen(text));
}

void LogFormat(int level, const char* format, ...)
{
    const bool kept = (level & LOG_KEEP) != 0;
    level &= ~LOG_KEEP;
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
    writer.Write(level, kept, text, static_cast<size_t>(n) > 1023 ? 1023 : static_cast<size_t>(n));
}

bool LogWaitIdle(uint32_t ms)
{
    return TheLogWriter().WaitIdle(ms);
}
