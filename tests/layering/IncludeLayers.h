// The tree's layering rule, checked on the include lines of its sources.
#pragma once

#include <string>
#include <vector>

// Each product source belongs to one unit: foundation, platform, controls, common, one of the
// programs (lobby, parvio, updater), the module header (modules/include) or one module
// (modules/<name>). What is checked, in every source shape (.h, .hpp, .inl, .ipp, .c, .cpp):
// - a unit includes only itself and the units below it, whether the include is quoted or in angle
//   brackets (an angle-bracket path that names a file of the tree is the tree's);
// - foundation includes no Qt header, in any spelling (<QString>, <qstring.h>, <QtCore/QString>,
//   <qt6/QtCore/qstring.h>): a name Qt's include folder holds, or a path through it;
// - product code includes no file through a macro (#include NAME);
// - the folders of the lobby form a tree: no two of them include each other, directly or round
//   a cycle;
// - tools and benchmarks never include the tests, the tests never include the benchmarks, and the
//   product includes none of the three (a module's assets may come from tools).
// Lines inside comments are not include lines.
struct IncludeViolation {
    std::string file;  // relative to the top of the tree
    int line = 0;
    std::string text;  // what the line includes and why it may not
};

// Every violation in the sources under root, in path and line order. A quoted include is looked up
// beside its file first, then from the top of the tree. qtInclude is Qt's include folder (the one
// that holds QtCore/); empty: only the Qt spellings that need no folder are known.
std::vector<IncludeViolation> FindIncludeViolations(const std::string& root, const std::string& qtInclude);

std::string FormatViolation(const IncludeViolation& violation);
