// The tree's layers: which unit a file or folder belongs to, and which units a unit may use.
#pragma once

#include <filesystem>
#include <set>
#include <string>

// A unit is a product layer (foundation, platform, controls, common), one of the programs (lobby,
// parvio, updater), the module header (modules/include) or one module (modules/<name>); outside the
// product: the fixtures every test program links (tests/support), the fixtures the tests and the
// benchmarks share (tools/testkit), the header fixtures that drive the programs' classes, the
// tests' (tests/fixtures) and those the benchmarks share (tools/fixtures), the other tools, the
// tests and the benchmarks.
// The unit of a path from the top of the tree (a file, or a folder ending in "/").
std::string UnitOf(const std::string& path);

// Whether code of the unit may include, link or call code of the target unit.
bool MayUse(const std::string& unit, const std::string& target);

// Whether the unit is the product's (shipped in the program folder).
bool IsProductUnit(const std::string& unit);

// The top folders of the tree that hold sources.
const std::set<std::string>& SourceTops();

// Whether the file has the shape of a source a compiler takes by its name, in any case (.h, .cc,
// .CPP, .hxx ...).
bool IsSourceFile(const std::filesystem::path& path);

// Whether the name (an include's text or a path) is one of Qt's headers, in any spelling: <QString>,
// <qstring.h>, <QtCore/QString>, <qt6/QtCore/qstring.h>. qtNames: the lower-case file names Qt's
// include folder holds (QtHeaderNames).
bool IsQtHeader(const std::string& included, const std::set<std::string>& qtNames);
std::set<std::string> QtHeaderNames(const std::string& qtInclude);
