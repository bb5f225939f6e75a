// The tree's layering rule, checked on the include lines of its sources.
#pragma once

#include <string>
#include <vector>

// Each source belongs to one unit: foundation, platform, controls, common, one of the programs
// (lobby, parvio, updater), the module header (modules/include) or one module (modules/<name>).
// A unit may include only itself and the units below it; foundation includes no Qt header.
// Tests, benchmarks and tools are not checked.
struct IncludeViolation {
    std::string file;  // relative to the top of the tree
    int line = 0;
    std::string text;  // what the line includes and why it may not
};

// Every violation in the sources (.h, .cpp, .c) under root, in path and line order. A quoted
// include is looked up beside its file first, then from the top of the tree.
std::vector<IncludeViolation> FindIncludeViolations(const std::string& root);

std::string FormatViolation(const IncludeViolation& violation);
