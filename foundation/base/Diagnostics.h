// The layers' own diagnostics on standard error and standard output, bounded with the log.
#pragma once

#include "LogAllowance.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Where a diagnostic goes.
enum class Console { Error, Output };

// Writes a line of a layer's own diagnostics ("Info: ...", "ERROR: ...") as it is, line end
// included, to standard error (or standard output), within the same bounds as the log: a line that
// repeats one of the lines of its second (but for the object addresses it names) is counted, and
// the count said with that second before the next second's first line; the bytes are charged to
// the day's allowance of the program's log folder while its log is open, and to a small bound of
// the process before and after; once that refuses a line, one mark says so and later lines are
// dropped.
void Diagnose(const char* line, Console console = Console::Error);
// As Diagnose, the line made by printf from the format (cut at 1023 bytes).
void DiagnoseFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line that says why the program ends (a failed start, an abort): never folded, and written past
// the allowance from the reserve the log keeps for such lines.
void DiagnoseEnd(const char* line);

// Safe from any thread: takes m_lock.
// The lock is held while a line is written, so that lines never interleave and the counts come out
// in order.
class CDiagnostics {
public:
    // What one process may write while no log counts its bytes (before the log opens and after it
    // closes), and the reserve beyond it for the lines that say why it ends and for the mark.
    static constexpr uint64_t kLoneBytes = 64 << 10;
    static constexpr uint64_t kLoneEndBytes = 16 << 10;
    // The different lines of one second whose repeats are counted (a line that did not repeat
    // gives its place to a new one), and the longest line counted.
    static constexpr size_t kFoldKinds = 8;
    static constexpr size_t kFoldBytes = 1024;

    // errorFd and outputFd take the lines of standard error and standard output.
    CDiagnostics(int errorFd, int outputFd) : m_errorFd(errorFd), m_outputFd(outputFd) {}
    CDiagnostics(const CDiagnostics&) = delete;
    CDiagnostics& operator=(const CDiagnostics&) = delete;

    // From now on lines are charged to the day's allowance of the log folder (ending in "/"):
    // dayCap bytes a day, endBytes more for the lines that say why a program ends and the mark.
    void OpenLog(const std::string& logFolder, uint64_t dayCap, uint64_t endBytes);
    // Says the counts so far and charges later lines to the process's own bound again.
    void CloseLog();
    // end: the line says why the program ends (DiagnoseEnd).
    void Write(const char* line, size_t length, Console console, bool end);
    // Says the counts of the repeats so far (at exit).
    void SayFoldCounts();

private:
    struct FoldedLine {
        Console console;
        std::string text;
        uint64_t repeats;
    };

    void SayFoldCountsLocked();
    // A new second: the counts of the last one are said, and a new day charged to its own count.
    void Turn(int64_t now);
    void OpenMonth(int year, int month);
    bool Folded(const char* line, size_t length, Console console);
    // Writes a line unless the bound refuses it; the first line refused is replaced by the mark.
    void Emit(const char* line, size_t length, Console console, bool end);
    bool Charge(uint64_t bytes, bool end);
    void Put(const char* line, size_t length, Console console);

    const int m_errorFd;
    const int m_outputFd;
    std::mutex m_lock;
    std::string m_logFolder;  // empty while no log is open
    uint64_t m_dayCap = 0;
    uint64_t m_endBytes = 0;
    CLogAllowance m_allowance;
    int m_day = 0;  // year * 10000 + month * 100 + day charged to, 0 to be taken
    uint64_t m_lone = 0;  // bytes charged to the process's own bound
    bool m_capped = false;  // the bound refused a line: later ones are dropped
    bool m_loneCapped = false;  // the process's own bound did, and stays spent
    int64_t m_second = -1;  // the second the fold table counts
    // The lines of the second counted, each with its object addresses written "%p".
    std::vector<FoldedLine> m_folded;
    std::string m_key;  // the line being looked up, so written
};

// The process's diagnostics on standard error and output; never destroyed, as the log writer is.
CDiagnostics& TheDiagnostics();
