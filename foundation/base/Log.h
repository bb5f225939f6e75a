// The process-wide asynchronous log: LogInit, Log, LogFormat, LogClose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum LogLevel { LOG_DEBUG = 0, LOG_INFO = 1, LOG_WARN = 2, LOG_ERROR = 3, LOG_OFF = 4 };

// Added to a level (LOG_INFO | LOG_KEEP): the line says that the program started or why it ends.
// It is written even once the day's allowance of the log folder is spent, and a full queue keeps
// a little room for it.
constexpr int LOG_KEEP = 0x100;

// Receives the lines of the file mode (time text, level tag and text, no line end) as the file
// gets them, repeats folded and within the day's allowance, also those the file could not take
// (no log folder, a full disk). Called on the "logthread" writer thread.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void OnLogLine(const char* line) = 0;
    // The bytes OnLogLine writes for the line, charged to the day's allowance before it is called.
    virtual size_t LineBytes(const char* line);
};

// Starts the global logger. Only the first call after start or after LogClose has an effect.
// toFile 1: daily files under <program folder>/log/; 0: standard output. A level below 0 is
// taken as 0, above 3 as 4 (off).
void LogInit(const char* name, int toFile, int level, ILogSink* sink);

// The folder (ending in "/") of the daily files of the next LogInit; empty, as at start, for
// <program folder>/log/. A program run from a copy elsewhere logs where its program folder does.
void LogSetFolder(const std::string& folder);

// Stops the writer, closes the file and drops what is still queued.
void LogClose();

// Queues one line (cut to 1023 characters). Safe from any thread; never waits for the disk.
// level: LOG_DEBUG to LOG_ERROR, with LOG_KEEP added for a line that must survive a flood.
void Log(int level, const char* text);
void LogFormat(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Waits at most ms until every queued line has been written, and the counts of the repeats folded
// so far; true when the queue is empty. For tests and orderly shut-downs that need the lines on
// disk.
bool LogWaitIdle(uint32_t ms);

// "%04d-%02d-%02d %02d:%02d:%02d" of the given time in the zone UTC+8.
std::string FormatLogTime(int64_t unixSeconds);
