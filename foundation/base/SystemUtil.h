// Small process-wide helpers: the program folder, text splitting, folders, sleeping, ticks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The folder of the running program, always ending in "/". Safe from any thread.
std::string GetModulePath();

// Points GetModulePath at another folder (tests and fixture program folders); an empty text
// restores the real one. A trailing "/" is added when missing.
void SetModulePath(const std::string& folder);

// Changes with every SetModulePath: a caller that keeps a path made from the program folder makes
// it again when this differs from the value it kept.
uint32_t ModulePathVersion();

// Splits text at every separator; empty pieces stay, an empty text gives no piece.
void SplitString(std::string text, char separator, std::vector<std::string>* out);

// strtol for a 32-bit long, as the programs' texts were written for: a number beyond int32's range
// gives the nearest end of the range instead of wrapping. end, when given, is set as strtol sets it.
int32_t StrToLong32(const char* text, char** end = nullptr, int base = 10);

// True when the folder exists or was created (one level only).
bool EnsureFolder(const std::string& path);

// Gives the pages of freed heap memory back to the system. Once a block of a few MiB has been
// freed, the C library serves blocks up to that size from its heaps rather than mapping each
// apart, and keeps their pages when they are freed: a window's back buffer freed with its window
// would otherwise stay resident for the life of the process. Safe from any thread.
void ReleaseFreedMemory();

// Sleeps; 0 is taken as 1 ms.
void SleepMs(uint32_t ms);

// The tick count in milliseconds (32-bit, wrapping) divided by 1000. Follows the clock of Clock.h.
uint32_t GetTickSeconds();
// Real milliseconds until GetTickSeconds next changes (at least 1).
uint32_t MsToNextTickSecond();
// Real milliseconds until GetTickSeconds has changed `changes` times from now (at least 1; at
// most until the count wraps).
uint32_t MsToTickSecondsAhead(uint32_t changes);
