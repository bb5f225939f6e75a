// The tree's layering rule, checked on the include lines of its sources.
#include "IncludeLayers.h"

#include "LayerRules.h"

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
            static const std::regex includeHead(R"(^\s*(#|%:)\s*(include|include_next|import)\s*$)");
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

// The include lines of the file: #include, #include_next and #import, also spelt with the
// digraph %:, after a byte-order mark or not.
std::vector<IncludeLine> IncludeLines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string text = whole.str();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.replace(0, 3, "   ");
    std::istringstream lines(WithoutCommentsAndLiterals(text));
    static const std::regex includeLine(R"(^\s*(#|%:)\s*(include|include_next|import)\b\s*(.*?)\s*$)");
    static const std::regex quoted(R"(^([<"])([^>"]+)[>"])");
    std::vector<IncludeLine> found;
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, includeLine))
            continue;
        const std::string rest = match[3];
        std::smatch path;
        if (std::regex_search(rest, path, quoted))
            found.push_back({number, path[1].str()[0], path[2]});
        else
            found.push_back({number, 0, rest});
    }
    return found;
}

// The path from the top of the tree of a file that exists, through any symbolic link; empty when
// it lies outside the tree.
std::string InTree(const fs::path& root, const fs::path& file)
{
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error)
        return "";
    const fs::path relative = real.lexically_relative(fs::canonical(root, error));
    const std::string text = relative.generic_string();
    return text.empty() || text.rfind("..", 0) == 0 ? "" : text;
}

// The included file's path from the top of the tree, or empty when it is none of the tree's.
std::string Resolve(const fs::path& root, const fs::path& file, const IncludeLine& line)
{
    if (line.open == '"') {
        const std::string beside = InTree(root, file.parent_path() / line.included);
        if (!beside.empty())
            return beside;
    }
    const std::string fromTop = InTree(root, root / line.included);
    if (!fromTop.empty())
        return fromTop;
    const std::string path = fs::path(line.included).lexically_normal().generic_string();
    return SourceTops().count(path.substr(0, path.find('/'))) ? path : "";
}

struct FolderEdge {
    std::string file;  // the first include line that makes the edge
    int line = 0;
    std::string included;
    int lines = 0;  // how many include lines make it
};

// Folder -> folder it includes -> the edge.
using FolderGraph = std::map<std::string, std::map<std::string, FolderEdge>>;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

void CheckFile(const fs::path& root, const fs::path& file, const std::set<std::string>& qtNames, FolderGraph* folders,
               std::vector<IncludeViolation>* found)
{
    const std::string path = fs::relative(file, root).generic_string();
    const std::string unit = UnitOf(path);
    for (const IncludeLine& line : IncludeLines(file)) {
        if (line.open == 0) {
            if (IsProductUnit(unit))
                found->push_back({path, line.number,
                                  "#include " + line.included +
                                      ": product code includes no file "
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
        if (!MayUse(unit, targetUnit)) {
            found->push_back({path, line.number, shown + ": " + unit + " may not include " + targetUnit});
            continue;
        }
        const std::string from = FolderOf(path);
        const std::string to = FolderOf(target);
        if (from != to) {
            FolderEdge& edge = (*folders)[from][to];
            if (edge.lines++ == 0) {
                edge.file = path;
                edge.line = line.number;
                edge.included = shown;
            }
        }
    }
}

// The folders of each cycle of the graph (Tarjan's strongly connected components of two or more).
std::vector<std::set<std::string>> Cycles(const FolderGraph& graph)
{
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::set<std::string>> cycles;
    int next = 0;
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
        std::set<std::string> members;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            members.insert(member);
        } while (member != folder);
        if (members.size() > 1)
            cycles.push_back(members);
    };
    for (const auto& [folder, edges] : graph)
        if (!index.count(folder))
            visit(folder);
    return cycles;
}

// Each cycle of folders, reported by the edge that closes it: of the edges inside a cycle, the one
// made by the fewest include lines (a folder leans on another through many lines; the line that
// turns back is usually one). The edge is taken out and the rest looked at again, until no cycle
// is left, so the lines of the folders' ordinary edges are never reported.
void CheckFolderCycles(FolderGraph graph, std::vector<IncludeViolation>* found)
{
    for (;;) {
        const std::vector<std::set<std::string>> cycles = Cycles(graph);
        if (cycles.empty())
            return;
        for (const std::set<std::string>& members : cycles) {
            const FolderEdge* weakest = nullptr;
            std::string from, to;
            for (const std::string& folder : members)
                for (const auto& [target, edge] : graph[folder])
                    if (members.count(target) && (!weakest || edge.lines < weakest->lines)) {
                        weakest = &edge;
                        from = folder;
                        to = target;
                    }
            std::string names;
            for (const std::string& member : members)
                names += (names.empty() ? "" : ", ") + member;
            found->push_back({weakest->file, weakest->line,
                              weakest->included + ": " + from + " includes " + to +
                                  ", which closes a cycle of folders (" + names + ")"});
            graph[from].erase(to);
        }
    }
}

}  // namespace

std::vector<IncludeViolation> FindIncludeViolations(const std::string& rootText, const std::string& qtInclude)
{
    const fs::path root(rootText);
    const std::set<std::string> qtNames = QtHeaderNames(qtInclude);
    std::vector<fs::path> files;
    for (const std::string& top : SourceTops()) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && IsSourceFile(entry.path()))
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<IncludeViolation> found;
    FolderGraph folders;
    for (const fs::path& file : files)
        CheckFile(root, file, qtNames, &folders, &found);
    CheckFolderCycles(folders, &found);
    std::sort(found.begin(), found.end(), [](const IncludeViolation& a, const IncludeViolation& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return found;
}

std::string FormatViolation(const IncludeViolation& violation)
{
    return violation.file + ":" + std::to_string(violation.line) + ": " + violation.text;
}
