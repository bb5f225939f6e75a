// The tree's layering rule, checked on the include lines of its sources.
#include "IncludeLayers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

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
    };
    return allowed;
}

// "modules/<name>" for a module's files, else the first folder of the path.
std::string UnitOf(const std::string& path)
{
    const size_t slash = path.find('/');
    const std::string top = path.substr(0, slash);
    if (top != "modules" || slash == std::string::npos)
        return top;
    const size_t next = path.find('/', slash + 1);
    return next == std::string::npos ? top : path.substr(0, next);
}

// What a module (other than the header) may use: the layers below, the header, its own folder
// and the build tools that write its assets.
bool ModuleMayInclude(const std::string& unit, const std::string& target)
{
    static const std::set<std::string> below = {"foundation", "platform", "modules/include", "tools"};
    return target == unit || below.count(target) > 0;
}

bool MayInclude(const std::string& unit, const std::string& target)
{
    const auto rule = Allowed().find(unit);
    if (rule != Allowed().end())
        return rule->second.count(target) > 0;
    if (unit.rfind("modules/", 0) == 0)
        return ModuleMayInclude(unit, target);
    return true;  // tests, benchmarks, tools
}

bool IsSource(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c";
}

std::string Resolve(const fs::path& root, const fs::path& file, const std::string& included)
{
    const fs::path beside = file.parent_path() / included;
    if (fs::exists(beside))
        return fs::relative(fs::weakly_canonical(beside), fs::weakly_canonical(root)).generic_string();
    return fs::path(included).lexically_normal().generic_string();
}

void CheckFile(const fs::path& root, const fs::path& file, std::vector<IncludeViolation>* found)
{
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const std::string path = fs::relative(file, root).generic_string();
    const std::string unit = UnitOf(path);
    std::ifstream in(file);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::smatch match;
        if (!std::regex_search(text, match, includeLine))
            continue;
        const std::string included = match[2];
        if (match[1] == "<") {
            if (unit == "foundation" && included[0] == 'Q')
                found->push_back({path, number, "<" + included + ">: foundation includes no Qt header"});
            continue;
        }
        const std::string target = Resolve(root, file, included);
        const std::string targetUnit = UnitOf(target);
        if (!MayInclude(unit, targetUnit))
            found->push_back({path, number, "\"" + included + "\": " + unit + " may not include " + targetUnit});
    }
}

}  // namespace

std::vector<IncludeViolation> FindIncludeViolations(const std::string& rootText)
{
    const fs::path root(rootText);
    std::vector<fs::path> files;
    for (const char* top : {"foundation", "platform", "controls", "common", "modules", "lobby", "parvio",
                                   "updater"}) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && IsSource(entry.path()))
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<IncludeViolation> found;
    for (const fs::path& file : files)
        CheckFile(root, file, &found);
    return found;
}

std::string FormatViolation(const IncludeViolation& violation)
{
    return violation.file + ":" + std::to_string(violation.line) + ": " + violation.text;
}
