// The log writer thread "logthread" and its queue of pooled records.
#pragma once

#include "CritSec.h"
#include "FreeList.h"
#include "LogAllowance.h"
#include "ManualEvent.h"
#include "Log.h"
#include "NamedThread.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// One queued line, every field written when the line is queued. No initialisers: the writer's
// two megabytes of records are then left untouched until lines fill them, instead of being
// written over at each program's start.
struct LogRecord {
    uint8_t level;
    uint8_t kept;  // a line that says the program started or why it ends (LOG_KEEP)
    int32_t length;
    char text[1024];
};

// Callers on any thread copy their line into the filling half of two fixed record arrays under
// m_queueLock (a short hold, no allocation); the writer thread swaps the halves, writes the full
// one without the lock and flushes once per batch. A caller wakes the writer when it finds it
// idle, so lines wait no longer than the disk takes. Only the writer thread touches the file,
// the folder names after Init, the allowance and the sink. Init and Close are serialised by
// m_lifeLock.
//
// What reaches the file also reaches the sink (the console copy): repeats folded into a count,
// and both charged to the day's allowance of the log folder, which every process logging there
// shares (CLogAllowance). Once a line finds the allowance spent, a mark says so and later lines
// are dropped, but for kept lines (LOG_KEEP), which have a small reserve of their own.
class CLogWriter : public CNamedThread {
public:
    static constexpr size_t kMaxQueued = 1024;
    // Room beyond a full queue for kept lines only, so that a flood does not drop them.
    static constexpr size_t kKeptRoom = 16;
    // The bytes the programs may write per day in one log folder, their lines and the console
    // copies together, and the reserve beyond it for kept lines and the marks.
    static constexpr uint64_t kDayBytes = 64ull << 20;
    static constexpr uint64_t kKeptBytes = 1ull << 20;

    CLogWriter();
    ~CLogWriter() override;

    void Init(const char* name, int toFile, int level, ILogSink* sink);
    void SetFolder(const std::string& folder);
    void Close();
    // kept: the line says the program started or why it ends (LOG_KEEP).
    void Write(int level, bool kept, const char* text, size_t length);
    bool Passes(int level) const;
    bool WaitIdle(uint32_t ms);
    // The day's allowance of the log folder (kDayBytes unless a test sets less); for the next Init.
    void SetDayCap(uint64_t bytes);

protected:
    void Run() override;
    void WakeForStop() override;

private:
    // Takes the filled half (its size to *count); null when nothing waits.
    // goIdle: when nothing waits, mark the writer idle so that the next caller wakes it.
    LogRecord* TakeBatch(size_t* count, bool goIdle);
    void WriteBatch(const LogRecord* records, size_t count);
    // Writes the gathered lines to the open file, after the count of lines lost before them.
    void FlushBatch();
    std::string LostLinesLine();
    void WriteRecord(int level, bool kept, const char* text);
    // True when the line repeats one of this second's first lines: it is counted, not written.
    // Kept lines are never folded.
    bool Folded(int level, bool kept, const char* text, int64_t now);
    // Writes the counts of the folded lines, stamped with the second their repeats came in.
    void WriteFoldCounts();
    // Writes a line to the file and the sink unless the day's allowance is spent; the first line
    // refused is replaced by a mark that says later lines are dropped.
    void Emit(const std::string& line, bool kept);
    // Charges the line to the allowance and hands it to the file and the sink; false when the
    // allowance refused it.
    bool Put(const std::string& line, bool kept);
    const std::string& TimeText(int64_t unixSeconds);
    void MakeMonthFolder();
    void OpenDayFile(int year, int month, int day, bool monthChanged);

    std::mutex m_lifeLock;
    std::mutex m_queueLock;
    LogRecord m_records[2][kMaxQueued + kKeptRoom];
    size_t m_counts[2] = {0, 0};
    int m_filling = 0;  // the half callers write into
    bool m_writerIdle = false;  // the writer waits for m_wake
    std::string m_logFolder;
    std::string m_folderSetting;  // guarded by m_lifeLock
    std::string m_monthFolder;
    std::string m_name;
    std::atomic<bool> m_initialised{false};
    bool m_folderReady = false;
    std::atomic<int> m_minLevel{LOG_OFF};
    int m_toFile = 1;
    ILogSink* m_sink = nullptr;
    int m_file = -1;  // the open daily file, written without a buffer of its own
    bool m_fileReady = false;  // the open file is today's and takes lines
    bool m_fileMidLine = false;  // a failed write left part of a line at the file's end
    int m_fileDay = 0;
    int m_folderMonth = 0;
    std::atomic<bool> m_writing{false};
    std::atomic<bool> m_sayFoldCounts{false};  // WaitIdle asks for the counts of the repeats so far
    CManualEvent m_wake;
    int64_t m_timeSeconds = -1;  // the second m_timeText shows
    std::string m_timeText;
    int64_t m_dateSeconds = -1;  // the second m_today (local year, month, day) was taken at
    int m_today[3] = {0, 0, 0};
    std::string m_line;  // the line being written
    std::string m_batch;  // lines gathered for one write
    size_t m_batchLines = 0;
    // Lines that did not reach the file (no folder, no file, a failed write); said in the file
    // once writing works again.
    uint64_t m_lostLines = 0;
    // Repeated lines are folded per second: the first kFoldKinds different lines of a second are
    // written, their repeats in that second counted and said in one line each before the next
    // second's first line (or when the file closes).
    struct FoldedLine {
        int level;
        std::string text;
        uint64_t repeats;
    };
    static constexpr size_t kFoldKinds = 8;
    std::vector<FoldedLine> m_folded;
    int64_t m_foldSecond = -1;
    std::string m_foldLine;  // a count line being written
    uint64_t m_dayCap = kDayBytes;
    CLogAllowance m_allowance;
    int m_allowanceDay = 0;  // year * 10000 + month * 100 + day of the day charged
    bool m_capped = false;  // the day's allowance refused a line: later lines are dropped
};

// The global logger behind LogInit, Log, LogFormat and LogClose.
CLogWriter& TheLogWriter();
