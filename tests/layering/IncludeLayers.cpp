// The tree's layering rule, checked on the include lines of its sources.
#include "IncludeLayers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::set<std::string>& ProductTops()
{
    static const std::set<std::string> tops = {"foundation", "platform", "controls", "common",
                                               "modules",    "lobby",    "parvio",   "updater"};
    return tops;
}

const std::set<std::string>& OtherTops()
{
    static const std::set<std::string> tops = {"tools", "tests", "bench"};
    return tops;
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
    };
    return allowed;
}

std::string TopOf(const std::string& path)
{
    return path.substr(0, path.find('/'));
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

bool IsProduct(const std::string& unit)
{
    return ProductTops().count(TopOf(unit)) > 0;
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
    if (unit == "tools" || unit == "bench")
        return target != "tests" && (unit == "bench" || target != "bench");
    if (unit == "tests")
        return target != "bench";
    return true;
}

bool IsSource(const fs::path& path)
{
    static const std::set<std::string> shapes = {".h", ".hpp", ".inl", ".ipp", ".c", ".cpp"};
    return shapes.count(path.extension().string()) > 0;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The file names Qt's include folder holds, lower case ("qstring.h", "qstring", "qglobal.h").
std::set<std::string> QtHeaderNames(const std::string& qtInclude)
{
    std::set<std::string> names;
    std::error_code error;
    if (qtInclude.empty() || !fs::is_directory(qtInclude, error))
        return names;
    for (auto it = fs::recursive_directory_iterator(qtInclude, error); !error && it != fs::end(it);
         it.increment(error))
        if (it->is_regular_file(error))
            names.insert(Lower(it->path().filename().string()));
    return names;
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

// The text with every comment and every string or character literal blanked out; line breaks
// stay, so line numbers stay.
std::string WithoutCommentsAndLiterals(const std::string& text)
{
    std::string out = text;
    const size_t n = text.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && i < n; ++i)
            if (out[i] != '\n')
                out[i] = ' ';
    };
    size_t i = 0;
    while (i < n) {
        if (text.compare(i, 2, "//") == 0) {
            const size_t end = text.find('\n', i);
            blank(i, end == std::string::npos ? n : end);
            i = end == std::string::npos ? n : end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? n : end + 2;
            blank(i, stop);
            i = stop;
        } else if (text[i] == 'R' && i + 1 < n && text[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            const size_t open = text.find('(', i + 2);
            if (open == std::string::npos) {
                ++i;
                continue;
            }
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const size_t end = text.find(close, open);
            const size_t stop = end == std::string::npos ? n : end + close.size();
            blank(i, stop);
            i = stop;
        } else if (text[i] == '"' || text[i] == '\'') {
            // An include's own "path" is kept: it is no literal.
            const size_t lineStart = text.rfind('\n', i) == std::string::npos ? 0 : text.rfind('\n', i) + 1;
            static const std::regex includeHead(R"(^\s*#\s*include\s*$)");
            if (text[i] == '"' && std::regex_match(text.substr(lineStart, i - lineStart), includeHead)) {
                const size_t end = text.find_first_of("\"\n", i + 1);
                i = end == std::string::npos ? n : end + 1;
                continue;
            }
            const char quote = text[i];
            size_t j = i + 1;
            while (j < n && text[j] != quote && text[j] != '\n')
                j += text[j] == '\\' ? 2 : 1;
            blank(i, j + 1);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

struct IncludeLine {
    int number = 0;
    char open = 0;  // '"', '<', or 0 for an include through a macro
    std::string included;
};

std::vector<IncludeLine> IncludeLines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::istringstream lines(WithoutCommentsAndLiterals(whole.str()));
    static const std::regex includeLine(R"(^\s*#\s*include\b\s*(.*?)\s*$)");
    static const std::regex quoted(R"(^([<"])([^>"]+)[>"])");
    std::vector<IncludeLine> found;
    std::string text;
    for (int number = 1; std::getline(lines, text); ++number) {
        std::smatch match;
        if (!std::regex_search(text, match, includeLine))
            continue;
        const std::string rest = match[1];
        std::smatch path;
        if (std::regex_search(rest, path, quoted))
            found.push_back({number, path[1].str()[0], path[2]});
        else
            found.push_back({number, 0, rest});
    }
    return found;
}

// The included file's path from the top of the tree, or empty when it is none of the tree's.
std::string Resolve(const fs::path& root, const fs::path& file, const IncludeLine& line)
{
    if (line.open == '"') {
        const fs::path beside = file.parent_path() / line.included;
        if (fs::exists(beside))
            return fs::relative(fs::weakly_canonical(beside), fs::weakly_canonical(root)).generic_string();
        return fs::path(line.included).lexically_normal().generic_string();
    }
    const std::string path = fs::path(line.included).lexically_normal().generic_string();
    const std::string top = TopOf(path);
    if (ProductTops().count(top) || OtherTops().count(top) || fs::is_regular_file(root / path))
        return path;
    return "";
}

struct FolderEdge {
    std::string file;
    int line = 0;
    std::string included;
};

// Folder -> folder it includes -> the first include line that does.
using FolderGraph = std::map<std::string, std::map<std::string, FolderEdge>>;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

void CheckFile(const fs::path& root, const fs::path& file, const std::set<std::string>& qtNames, FolderGraph* lobby,
               std::vector<IncludeViolation>* found)
{
    const std::string path = fs::relative(file, root).generic_string();
    const std::string unit = UnitOf(path);
    for (const IncludeLine& line : IncludeLines(file)) {
        if (line.open == 0) {
            if (IsProduct(unit))
                found->push_back({path, line.number, "#include " + line.included + ": product code includes no file "
                                                                                   "through a macro"});
            continue;
        }
        const std::string target = Resolve(root, file, line);
        const std::string shown = line.open == '<' ? "<" + line.included + ">" : "\"" + line.included + "\"";
        if (target.empty()) {
            if (unit == "foundation" && IsQtHeader(line.included, qtNames))
                found->push_back({path, line.number, shown + ": foundation includes no Qt header"});
            continue;
        }
        const std::string targetUnit = UnitOf(target);
        if (!MayInclude(unit, targetUnit)) {
            found->push_back({path, line.number, shown + ": " + unit + " may not include " + targetUnit});
            continue;
        }
        const std::string from = FolderOf(path);
        const std::string to = FolderOf(target);
        if (unit == "lobby" && targetUnit == "lobby" && from != to && !(*lobby)[from].count(to))
            (*lobby)[from][to] = {path, line.number, shown};
    }
}

// Every include line that joins two folders of one cycle (the first such line per pair).
void CheckFolderCycles(const FolderGraph& graph, std::vector<IncludeViolation>* found)
{
    // Tarjan's strongly connected components.
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::map<std::string, int> component;
    int next = 0, components = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& folder) {
        index[folder] = low[folder] = next++;
        stack.push_back(folder);
        onStack.insert(folder);
        const auto edges = graph.find(folder);
        if (edges != graph.end())
            for (const auto& [to, edge] : edges->second) {
                if (!index.count(to)) {
                    visit(to);
                    low[folder] = std::min(low[folder], low[to]);
                } else if (onStack.count(to)) {
                    low[folder] = std::min(low[folder], index[to]);
                }
            }
        if (low[folder] != index[folder])
            return;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component[member] = components;
        } while (member != folder);
        ++components;
    };
    for (const auto& [folder, edges] : graph)
        if (!index.count(folder))
            visit(folder);

    std::map<int, std::vector<std::string>> members;
    for (const auto& [folder, which] : component)
        members[which].push_back(folder);
    for (const auto& [folder, edges] : graph)
        for (const auto& [to, edge] : edges) {
            if (component.at(folder) != component.at(to))
                continue;
            std::string cycle;
            for (const std::string& member : members[component.at(folder)])
                cycle += (cycle.empty() ? "" : ", ") + member;
            found->push_back({edge.file, edge.line,
                              edge.included + ": " + folder + " and " + to + " lie on one cycle of folders (" +
                                  cycle + ")"});
        }
}

}  // namespace

std::vector<IncludeViolation> FindIncludeViolations(const std::string& rootText, const std::string& qtInclude)
{
    const fs::path root(rootText);
    const std::set<std::string> qtNames = QtHeaderNames(qtInclude);
    std::vector<fs::path> files;
    std::set<std::string> tops = ProductTops();
    tops.insert(OtherTops().begin(), OtherTops().end());
    for (const std::string& top : tops) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && IsSource(entry.path()))
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<IncludeViolation> found;
    FolderGraph lobby;
    for (const fs::path& file : files)
        CheckFile(root, file, qtNames, &lobby, &found);
    CheckFolderCycles(lobby, &found);
    std::sort(found.begin(), found.end(), [](const IncludeViolation& a, const IncludeViolation& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return found;
}

std::string FormatViolation(const IncludeViolation& violation)
{
    return violation.file + ":" + std::to_string(violation.line) + ": " + violation.text;
}
