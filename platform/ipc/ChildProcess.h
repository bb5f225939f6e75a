// Starting a program as a child process and asking whether a process still runs.
#pragma once

#include <cstdint>
#include <string>

// Stands in for creating a process and opening it to read its exit code. Safe from any thread.

// Starts the program at the file-system path with the given arguments after its own name (no
// shell), in the working folder, with this process's environment. No descriptor of ours is
// inherited: only standard input, output and error. The child's process id, or 0 when it
// could not be started.
uint32_t StartChildProgram(const std::string& programPath, const std::string& workFolder);

// Whether the process runs. A child of ours that has ended is reaped here, so it never stays
// behind as a zombie; any other process counts while it exists and is not a zombie.
bool IsProcessAlive(uint32_t processId);
