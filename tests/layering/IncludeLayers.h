// The tree's layering rule, checked on the include lines of its sources.
#pragma once

#include <string>
#include <vector>

// Each source belongs to a unit (LayerRules.h). What is checked on every include line (#include,
// #include_next, #import, also spelt %:, after a byte-order mark or not) of every source of any
// extension (.h, .hpp, .inl, .c, .cc, .cpp, .CPP, ...):
// - a unit includes only what it may use, whether the include is quoted or in angle brackets (an
//   angle-bracket path that names a file of the tree is the tree's), through symbolic links too;
//   a fixture folder's headers follow the same rule as its sources (tests/support and
//   tools/testkit: the base layer only);
// - foundation includes no Qt header, in any spelling (<QString>, <qstring.h>, <QtCore/QString>,
//   <qt6/QtCore/qstring.h>): a name Qt's include folder holds, or a path through it;
// - product code includes no file through a macro (#include NAME);
// - the folders include each other without a cycle, in every unit (the tools' and the tests'
//   included): a cycle is reported once, by the edge that closes it (of its edges, the one the
//   fewest include lines make), not by the folders' ordinary lines.
// Lines inside comments and string literals are not include lines.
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
