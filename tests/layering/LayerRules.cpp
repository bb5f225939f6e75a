// The tree's layers: which unit a file or folder belongs to, and which units a unit may use.
#include "LayerRules.h"

#include <cctype>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const std::map<std::string, std::set<std::string>>& Allowed()
{
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"foundation", {"foundation"}},
        {"platform", {"foundation", "platform"}},
        {"controls", {"foundation", "platform", "controls"}},
        {"common", {"foundation", "platform", "controls", "common"}},
        {"modules/include", {"platform", "modules/include"}},
        {"lobby", {"foundation", "platform", "controls", "common", "lobby"}},
        {"parvio", {"foundation", "platform", "controls", "common", "modules/include", "parvio"}},
        {"updater", {"foundation", "platform", "controls", "common", "updater"}},
        // Linked into every test program, the lowest one included, and included by them: the base
        // layer only, in the libraries and in the headers alike.
        {"tools/testkit", {"foundation", "tools/testkit"}},
        {"tests/support", {"foundation", "tools/testkit", "tests/support"}},
    };
    return allowed;
}

}  // namespace

const std::set<std::string>& SourceTops()
{
    static const std::set<std::string> tops = {"foundation", "platform", "controls", "common", "modules", "lobby",
                                               "parvio",     "updater",  "tools",    "tests",  "bench"};
    return tops;
}

std::string UnitOf(const std::string& path)
{
    const size_t slash = path.find('/');
    const std::string top = path.substr(0, slash);
    if (slash == std::string::npos)
        return top;
    const size_t next = path.find('/', slash + 1);
    const std::string second = next == std::string::npos ? "" : path.substr(0, next);
    if (top == "modules")
        return second.empty() ? top : second;
    // The fixtures' own tests (tests/support/check) are tests like any other.
    if (path.rfind("tests/support/check/", 0) == 0)
        return top;
    if (second == "tools/testkit" || second == "tests/support" || second == "tools/fixtures" ||
        second == "tests/fixtures")
        return second;
    return top;
}

bool IsProductUnit(const std::string& unit)
{
    const std::string top = unit.substr(0, unit.find('/'));
    return top != "tools" && top != "tests" && top != "bench" && SourceTops().count(top) > 0;
}

bool MayUse(const std::string& unit, const std::string& target)
{
    if (unit == target)
        return true;
    const auto rule = Allowed().find(unit);
    if (rule != Allowed().end())
        return rule->second.count(target) > 0;
    // A module: the layers below, the module header and itself; never the tools.
    if (unit.rfind("modules/", 0) == 0)
        return target == "foundation" || target == "platform" || target == "modules/include";
    const std::string top = target.substr(0, target.find('/'));
    // The header fixtures that drive the programs' own classes follow the tools' and the tests'
    // rows: a test program or a benchmark that includes one may use all that it uses.
    if (unit == "tools" || unit == "tools/fixtures" || unit == "bench")
        return top != "tests" && (unit == "bench" || top != "bench");
    if (unit == "tests" || unit == "tests/fixtures")
        return top != "bench";
    return true;
}

std::set<std::string> QtHeaderNames(const std::string& qtInclude)
{
    std::set<std::string> names;
    std::error_code error;
    if (qtInclude.empty() || !fs::is_directory(qtInclude, error))
        return names;
    for (auto it = fs::recursive_directory_iterator(qtInclude, error); !error && it != fs::end(it); it.increment(error))
        if (it->is_regular_file(error))
            names.insert(Lower(it->path().filename().string()));
    return names;
}

bool IsSourceFile(const fs::path& path)
{
    static const std::set<std::string> shapes = {".h", ".hh", ".hpp", ".hxx", ".h++", ".inl", ".ipp", ".tcc",
                                                 ".c", ".cc", ".cpp", ".cxx", ".c++", ".cp",  ".ixx"};
    return shapes.count(Lower(path.extension().string())) > 0;
}

bool IsQtHeader(const std::string& included, const std::set<std::string>& qtNames)
{
    const fs::path path(included);
    for (const fs::path& part : path) {
        const std::string name = part.string();
        const std::string lower = Lower(name);
        if (lower == "qt" || lower == "qt5" || lower == "qt6")
            return true;
        if (name.size() > 2 && name[0] == 'Q' && name[1] == 't' && std::isupper(static_cast<unsigned char>(name[2])))
            return true;  // a module folder: QtCore, QtWidgets
    }
    const std::string file = path.filename().string();
    if (file.size() > 1 && file[0] == 'Q' && std::isupper(static_cast<unsigned char>(file[1])) &&
        file.find('.') == std::string::npos)
        return true;  // a class header: QString
    return qtNames.count(Lower(file)) > 0;
}
