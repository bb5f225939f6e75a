// Starting a program as a child process and asking whether a process still runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stands in for creating a process and opening it to read its exit code. Safe from any thread.

// What a child program is started with. It runs with this process's environment, never through
// a shell, and inherits no descriptor of ours but standard input, output and error and the ones
// handed over: in the child those are 3, 4, ... in the order given.
struct ChildProgram {
    std::string path;  // the program's file-system path
    std::vector<std::string> arguments;  // after the program's own name, each one argument
    std::string workFolder;  // empty: the folder the program is in
    std::vector<int> handOver;
};

// The child's process id, or 0 when it could not be started.
uint32_t StartChildProgram(const ChildProgram& child);
// The program without arguments, in the working folder.
uint32_t StartChildProgram(const std::string& programPath, const std::string& workFolder);

// Whether the process runs. A child of ours that has ended is reaped here, so it never stays
// behind as a zombie; any other process counts while it exists and is not a zombie.
bool IsProcessAlive(uint32_t processId);
