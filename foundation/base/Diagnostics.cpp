// The layers' own diagnostics on standard error and standard output, bounded with the log.
#include "Diagnostics.h"

#include "Clock.h"
#include "Log.h"
#include "SystemUtil.h"
#include "WholeTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

void CDiagnostics::OpenLog(const std::string& logFolder, uint64_t dayCap, uint64_t endBytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    SayFoldCountsLocked();  // charged where the lines they count were
    m_allowance.Close();
    m_logFolder = logFolder;
    m_dayCap = dayCap;
    m_endBytes = endBytes;
    m_day = 0;
    m_second = -1;  // the next line takes the day and opens its count
    m_capped = false;
}

void CDiagnostics::CloseLog()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_logFolder.empty())
        return;
    SayFoldCountsLocked();
    m_allowance.Close();
    m_logFolder.clear();
    m_day = 0;
    m_capped = m_loneCapped;
}

void CDiagnostics::SayFoldCounts()
{
    std::lock_guard<std::mutex> lock(m_lock);
    SayFoldCountsLocked();
}

void CDiagnostics::Write(const char* line, size_t length, Console console, bool end)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int64_t now = GetUnixSeconds();
    if (now != m_second)
        Turn(now);
    // Past the bound only the lines that say why the program ends are written.
    if (m_capped && !end)
        return;
    if (!end && Folded(line, length, console))
        return;
    Emit(line, length, console, end);
}

void CDiagnostics::Turn(int64_t now)
{
    SayFoldCountsLocked();  // with the day they came in
    m_second = now;
    if (m_logFolder.empty())
        return;
    const time_t seconds = static_cast<time_t>(now);
    tm parts{};
    localtime_r(&seconds, &parts);
    const int day = (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
    if (day == m_day)
        return;
    if (day / 100 != m_day / 100)
        OpenMonth(parts.tm_year + 1900, parts.tm_mon + 1);
    m_allowance.SetDay(parts.tm_mday);
    m_day = day;
    m_capped = false;
}

void CDiagnostics::OpenMonth(int year, int month)
{
    // The writer makes the month's folder with its first line of the month, which may come later.
    char name[48];
    std::snprintf(name, sizeof(name), "%d-%d/", year, month);
    const std::string folder = m_logFolder + name;
    if (!EnsureFolder(m_logFolder) || !EnsureFolder(folder) || !m_allowance.Open(folder))
        m_allowance.Close();  // counted in this process, against the same day's allowance
}

bool CDiagnostics::Folded(const char* line, size_t length, Console console)
{
    if (length > kFoldBytes)
        return false;
    // The lines of one event name the object it came to ("Info: CPacket::PT_ACCEPT, %p"): they
    // repeat whatever the address.
    m_key.clear();
    for (size_t i = 0; i < length; ++i) {
        const bool address = line[i] == '0' && i + 2 < length && line[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
            (i == 0 || !std::isalnum(static_cast<unsigned char>(line[i - 1])));
        if (!address) {
            m_key.push_back(line[i]);
            continue;
        }
        m_key.append("%p");
        for (i += 2; i + 1 < length && std::isxdigit(static_cast<unsigned char>(line[i + 1]));)
            ++i;
    }
    for (FoldedLine& folded : m_folded)
        if (folded.console == console && folded.text == m_key) {
            ++folded.repeats;
            return true;
        }
    // A full table gives the place of its oldest line that did not repeat (nothing to say of it)
    // to this one, so that the lines of a start-up do not keep a flood after it from being counted.
    if (m_folded.size() >= kFoldKinds) {
        const auto once = std::find_if(m_folded.begin(), m_folded.end(),
                                       [](const FoldedLine& folded) { return folded.repeats == 0; });
        if (once == m_folded.end())
            return false;
        m_folded.erase(once);
    }
    m_folded.push_back({console, m_key, 0});
    return false;
}

void CDiagnostics::SayFoldCountsLocked()
{
    for (const FoldedLine& folded : m_folded) {
        if (folded.repeats == 0)
            continue;
        size_t shown = folded.text.size();
        if (shown > 0 && folded.text[shown - 1] == '\n')
            --shown;
        char text[320];
        const int n = std::snprintf(text, sizeof(text),
                                    "Info: the line \"%.*s\" came %llu more times in the second %s\n",
                                    static_cast<int>(std::min<size_t>(shown, 200)), folded.text.c_str(),
                                    static_cast<unsigned long long>(folded.repeats), FormatLogTime(m_second).c_str());
        if (n > 0)
            Emit(text, std::min(static_cast<size_t>(n), sizeof(text) - 1), folded.console, false);
    }
    m_folded.clear();
}

void CDiagnostics::Emit(const char* line, size_t length, Console console, bool end)
{
    if (m_capped && !end)
        return;
    if (Charge(length, end)) {
        Put(line, length, console);
        return;
    }
    if (end)
        return;
    m_capped = true;
    m_loneCapped = m_loneCapped || m_logFolder.empty();
    char mark[240];
    const int n = m_logFolder.empty()
        ? std::snprintf(mark, sizeof(mark),
                        "Warning: this process wrote %llu bytes of diagnostics while no log counted them; the "
                        "diagnostics after this line are dropped, but for those that say why it ends\n",
                        static_cast<unsigned long long>(kLoneBytes))
        : std::snprintf(mark, sizeof(mark),
                        "Warning: the logs of this folder reached %llu bytes today; the diagnostics after this line "
                        "are dropped, but for those that say why a program ends\n",
                        static_cast<unsigned long long>(m_dayCap));
    if (n > 0 && Charge(static_cast<size_t>(n), true))
        Put(mark, std::min(static_cast<size_t>(n), sizeof(mark) - 1), Console::Error);
}

bool CDiagnostics::Charge(uint64_t bytes, bool end)
{
    if (!m_logFolder.empty())
        return m_allowance.Charge(bytes, end ? m_dayCap + m_endBytes : m_dayCap, !end);
    const uint64_t limit = end ? kLoneBytes + kLoneEndBytes : kLoneBytes;
    if (m_lone > limit || limit - m_lone < bytes)
        return false;
    m_lone += bytes;
    return true;
}

void CDiagnostics::Put(const char* line, size_t length, Console console)
{
    WriteWhole(console == Console::Output ? m_outputFd : m_errorFd, line, length);
}

namespace {

void SayDiagnosticCountsAtExit()
{
    TheDiagnostics().SayFoldCounts();
}

}  // namespace

// Never destroyed: threads the exit cut short may still write a line.
CDiagnostics& TheDiagnostics()
{
    alignas(CDiagnostics) static unsigned char storage[sizeof(CDiagnostics)];
    static CDiagnostics* const diagnostics = [] {
        CDiagnostics* made = new (storage) CDiagnostics(2, 1);
        std::atexit(&SayDiagnosticCountsAtExit);
        return made;
    }();
    return *diagnostics;
}

void Diagnose(const char* line, Console console)
{
    TheDiagnostics().Write(line, std::strlen(line), console, false);
}

void DiagnoseFormat(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) >= sizeof(line))
        line[sizeof(line) - 2] = '\n';  // a line cut short still ends
    TheDiagnostics().Write(line, std::min(static_cast<size_t>(n), sizeof(line) - 1), Console::Error, false);
}

void DiagnoseEnd(const char* line)
{
    TheDiagnostics().Write(line, std::strlen(line), Console::Error, true);
}
