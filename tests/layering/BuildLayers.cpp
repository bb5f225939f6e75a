// The tree's layering rule, checked on what the build really uses.
#include "BuildLayers.h"

#include "LayerRules.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

// What the command writes on its standard output.
std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Target {
    std::string type;
    std::string folder;  // from the top of the tree, "" for the top
    std::string unit;
    std::vector<std::string> links;
};

// <build>/layering/targets.txt: name, type, folder, links (a list), tab-separated.
std::map<std::string, Target> ReadTargets(const fs::path& buildDir)
{
    std::map<std::string, Target> targets;
    std::istringstream lines(ReadText(buildDir / "layering" / "targets.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t'))
            fields.push_back(field);
        if (fields.size() < 3)
            continue;
        Target& target = targets[fields[0]];
        target.type = fields[1];
        target.folder = fields[2];
        target.unit = fields[2].empty() ? "" : UnitOf(fields[2] + "/");
        std::istringstream links(fields.size() > 3 ? fields[3] : "");
        std::string link;
        while (std::getline(links, link, ';'))
            if (!link.empty() && link.rfind("::@", 0) != 0)
                target.links.push_back(link);
    }
    return targets;
}

// The JSON string at text[at] (after its opening quote); at ends after the closing quote.
std::string JsonString(const std::string& text, size_t& at)
{
    std::string out;
    while (at < text.size() && text[at] != '"') {
        char c = text[at++];
        if (c == '\\' && at < text.size()) {
            c = text[at++];
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
            else if (c == 'u') {
                out += static_cast<char>(std::stoi(text.substr(at, 4), nullptr, 16));
                at += 4;
                continue;
            }
        }
        out += c;
    }
    ++at;
    return out;
}

// compile_commands.json: an array of flat objects of strings.
std::vector<std::map<std::string, std::string>> ReadCompileCommands(const fs::path& file)
{
    const std::string text = ReadText(file);
    std::vector<std::map<std::string, std::string>> entries;
    std::map<std::string, std::string> entry;
    std::string key;
    bool haveKey = false;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at++];
        if (c == '{') {
            entry.clear();
            haveKey = false;
        } else if (c == '}') {
            entries.push_back(entry);
        } else if (c == '"') {
            std::string value = JsonString(text, at);
            if (haveKey) {
                entry[key] = value;
                haveKey = false;
            } else {
                key = value;
                haveKey = true;
            }
        } else if (c == ',') {
            haveKey = false;
        }
    }
    return entries;
}

// A command line split as the shell splits it.
std::vector<std::string> SplitCommand(const std::string& command)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < command.size())
                word += command[++i];
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// "lobby/core/CMakeFiles/hall_lobbycore.dir/Unity/unity_0_cxx.cxx.o" -> "hall_lobbycore".
std::string TargetOfObject(const std::string& object)
{
    const size_t files = object.find("CMakeFiles/");
    if (files == std::string::npos)
        return "";
    const size_t start = files + 11;
    const size_t dir = object.find(".dir/", start);
    return dir == std::string::npos ? "" : object.substr(start, dir - start);
}

// Where the files the build names lie: in the tree, among the build's generated files (a unit by
// their path under the build folder), in Qt's headers, or elsewhere on the system.
class Places {
public:
    explicit Places(const BuildPlaces& places)
        : m_source(Canonical(places.sourceDir)), m_build(Canonical(places.buildDir)),
          m_qt(places.qtInclude.empty() ? "" : Canonical(places.qtInclude))
    {}

    const std::string& BuildDir() const { return m_build; }

    // The unit of the file or folder (a folder's path given with or without a trailing "/"), ""
    // for one outside the tree's units; the path shown is set too.
    std::string UnitOf(const std::string& path, bool folder, std::string* shown)
    {
        const std::string real = Canonical(path);
        std::string relative;
        if (Under(real, m_build, &relative)) {
            *shown = "<build>/" + relative;
        } else if (Under(real, m_source, &relative)) {
            *shown = relative;
        } else {
            *shown = real;
            return "";
        }
        if (relative.empty() || !SourceTops().count(relative.substr(0, relative.find('/'))))
            return "";
        return ::UnitOf(folder ? relative + "/" : relative);
    }

    bool IsQt(const std::string& path)
    {
        std::string relative;
        return !m_qt.empty() && Under(Canonical(path), m_qt, &relative);
    }

private:
    static bool Under(const std::string& path, const std::string& folder, std::string* relative)
    {
        if (path == folder) {
            relative->clear();
            return true;
        }
        if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 || path[folder.size()] != '/')
            return false;
        *relative = path.substr(folder.size() + 1);
        return true;
    }

    std::string Canonical(const std::string& path)
    {
        const auto known = m_canonical.find(path);
        if (known != m_canonical.end())
            return known->second;
        std::error_code error;
        fs::path real = fs::canonical(path, error);
        if (error)
            real = fs::path(path).lexically_normal();
        return m_canonical[path] = real.generic_string();
    }

    std::map<std::string, std::string> m_canonical;
    std::string m_source;
    std::string m_build;
    std::string m_qt;
};

class Checker {
public:
    explicit Checker(const BuildPlaces& places) : m_build(places), m_places(places)
    {
        m_targets = ReadTargets(places.buildDir);
        m_commands = ReadCompileCommands(fs::path(places.buildDir) / "compile_commands.json");
        for (auto& entry : m_commands) {
            // Older cmake writes no "output": the command's -o names it.
            if (!entry.count("output") && entry.count("command")) {
                const std::vector<std::string> words = SplitCommand(entry.at("command"));
                for (size_t i = 0; i + 1 < words.size(); ++i)
                    if (words[i] == "-o")
                        entry["output"] = words[i + 1];
            }
            if (entry.count("output"))
                m_objects.insert(entry.at("output"));
        }
    }

    std::vector<IncludeViolation> Run()
    {
        if (m_targets.empty())
            Report("<build>/layering/targets.txt", "missing or empty: configure the build again");
        CheckLinks();
        CheckCompileCommands();
        CheckDependencies();
        CheckSymbols();
        if (m_build.sharedLinksChecked)
            CheckSharedLinks();
        return std::vector<IncludeViolation>(m_found.begin(), m_found.end());
    }

private:
    struct Less {
        bool operator()(const IncludeViolation& a, const IncludeViolation& b) const
        {
            return std::tie(a.file, a.text) < std::tie(b.file, b.text);
        }
    };

    void Report(const std::string& where, const std::string& text) { m_found.insert({where, 0, text}); }

    const Target* Find(const std::string& name) const
    {
        const auto it = m_targets.find(name);
        return it == m_targets.end() ? nullptr : &it->second;
    }

    void CheckLinks()
    {
        for (const auto& [name, target] : m_targets)
            for (const std::string& link : target.links) {
                const Target* used = Find(link);
                if (used && !MayUse(target.unit, used->unit))
                    Report(name,
                           "links " + link + " (" + used->unit + "): " + target.unit + " may not use " + used->unit);
                if (!used && target.unit == "foundation" && (link.rfind("Qt6::", 0) == 0 || link.rfind("Qt::", 0) == 0))
                    Report(name, "links " + link + ": foundation uses no Qt");
            }
    }

    // One file or folder a target is made to use.
    void CheckUse(const std::string& targetName, const std::string& path, bool folder, const std::string& how)
    {
        const Target* target = Find(targetName);
        if (!target)
            return;
        std::string shown;
        const std::string unit = m_places.UnitOf(path, folder, &shown);
        if (!unit.empty() && !MayUse(target->unit, unit))
            Report(targetName, how + " " + shown + " (" + unit + "): " + target->unit + " may not use " + unit);
        else if (unit.empty() && target->unit == "foundation" && m_places.IsQt(path))
            Report(targetName, how + " " + shown + ": foundation uses no Qt");
    }

    void CheckCompileCommands()
    {
        for (const auto& entry : m_commands) {
            const auto output = entry.find("output");
            const auto command = entry.find("command");
            if (output == entry.end() || command == entry.end())
                continue;
            const std::string target = TargetOfObject(output->second);
            const fs::path directory = entry.count("directory") ? entry.at("directory") : m_build.buildDir;
            const std::vector<std::string> words = SplitCommand(command->second);
            for (size_t i = 1; i < words.size(); ++i) {
                const std::string& word = words[i];
                for (const char* option : {"-I", "-isystem", "-iquote", "-idirafter", "-include", "-imacros"}) {
                    const std::string name = option;
                    if (word.rfind(name, 0) != 0 || (word.size() > name.size() && name != "-I"))
                        continue;
                    const std::string value = word.size() > name.size() ? word.substr(name.size())
                        : i + 1 < words.size()                          ? words[++i]
                                                                        : "";
                    if (value.empty())
                        break;
                    const bool forced = name == "-include" || name == "-imacros";
                    const fs::path path = fs::path(value).is_absolute() ? fs::path(value) : directory / value;
                    CheckUse(target, path.string(), !forced,
                             forced ? "is made to include (" + name + ")" : "searches headers in");
                    break;
                }
            }
        }
    }

    // ninja's record of the files each object's compiler read.
    void CheckDependencies()
    {
        std::istringstream lines(
            ::Run(Quoted(m_build.ninja) + " -C " + Quoted(m_build.buildDir) + " -t deps 2>/dev/null"));
        std::string line;
        std::string target;
        std::set<std::pair<std::string, std::string>> seen;
        std::set<std::string> recorded;
        while (std::getline(lines, line)) {
            if (line.empty())
                continue;
            if (line[0] != ' ') {
                // An object the build no longer makes keeps its old record: left out.
                const std::string object = line.substr(0, line.find(": #deps"));
                target = m_objects.count(object) ? TargetOfObject(object) : "";
                if (line.find("(VALID)") != std::string::npos)
                    recorded.insert(object);
                continue;
            }
            const std::string file = line.substr(line.find_first_not_of(' '));
            if (target.empty() || !seen.insert({target, file}).second)
                continue;
            const fs::path path = fs::path(file).is_absolute() ? fs::path(file) : fs::path(m_build.buildDir) / file;
            CheckUse(target, path.string(), false, "reads");
        }
        // An object without a record could read anything: the check cannot pass over it.
        for (const std::string& object : m_objects)
            if (!recorded.count(object) && fs::exists(fs::path(m_build.buildDir) / object))
                Report(TargetOfObject(object), "has no record of what " + object + " read: build it again");
    }

    // Symbols: which target's objects define each (strongly), and which each object takes.
    void CheckSymbols()
    {
        std::vector<std::string> objects;
        std::map<std::string, std::string> targetOf;
        for (const auto& entry : m_commands) {
            const auto output = entry.find("output");
            if (output == entry.end())
                continue;
            const std::string target = TargetOfObject(output->second);
            const Target* known = Find(target);
            if (!known || known->unit.empty() || !fs::exists(fs::path(m_build.buildDir) / output->second))
                continue;
            objects.push_back(output->second);
            targetOf[output->second] = target;
        }
        std::map<std::string, std::set<std::string>> definedBy;  // symbol -> targets
        std::map<std::string, std::map<std::string, std::string>> takes;  // target -> symbol -> object
        for (size_t first = 0; first < objects.size(); first += 200) {
            std::string command = "cd " + Quoted(m_build.buildDir) + " && nm -A -g --format=posix";
            for (size_t i = first; i < objects.size() && i < first + 200; ++i)
                command += " " + Quoted(objects[i]);
            std::istringstream lines(::Run(command + " 2>/dev/null"));
            std::string line;
            while (std::getline(lines, line)) {
                // "object: symbol type [value size]"
                const size_t colon = line.find(": ");
                if (colon == std::string::npos)
                    continue;
                std::istringstream fields(line.substr(colon + 2));
                std::string symbol, type;
                fields >> symbol >> type;
                const std::string& target = targetOf[line.substr(0, colon)];
                // Only the product's definitions count: the tests' fault injectors define the C
                // library's own names (write, fwrite, iconv) in front of it.
                if (type == "U")
                    takes[target].emplace(symbol, line.substr(0, colon));
                else if (type.size() == 1 && std::string("TDBRGS").find(type[0]) != std::string::npos &&
                         IsProductUnit(m_targets.at(target).unit))
                    definedBy[symbol].insert(target);
            }
        }
        for (const auto& [target, symbols] : takes) {
            const std::string& unit = m_targets.at(target).unit;
            std::set<std::string> reported;
            for (const auto& [symbol, object] : symbols) {
                const auto definers = definedBy.find(symbol);
                if (definers == definedBy.end() || definers->second.count(target))
                    continue;
                bool allowed = false;
                std::string other;
                for (const std::string& definer : definers->second) {
                    allowed = allowed || MayUse(unit, m_targets.at(definer).unit);
                    other = definer;
                }
                if (!allowed && reported.insert(other).second)
                    Report(target,
                           "takes " + symbol + " from " + other + " (" + m_targets.at(other).unit + "): " + unit +
                               " may not use " + m_targets.at(other).unit);
            }
        }
    }

    // build.ninja: the link flags of each shared library and module.
    void CheckSharedLinks()
    {
        std::istringstream lines(ReadText(fs::path(m_build.buildDir) / "build.ninja"));
        std::string line;
        std::string target;
        bool flagged = false;
        auto finish = [&] {
            if (!target.empty() && !flagged && Find(target) && !Find(target)->unit.empty())
                Report(target, "is a shared library linked without -Wl,--no-undefined");
            target.clear();
        };
        while (std::getline(lines, line)) {
            if (line.rfind("build ", 0) == 0) {
                finish();
                for (const char* rule : {"_SHARED_LIBRARY_LINKER__", "_MODULE_LIBRARY_LINKER__"}) {
                    const size_t at = line.find(rule);
                    if (at == std::string::npos)
                        continue;
                    const size_t start = at + std::string(rule).size();
                    const size_t end = line.find(' ', start);
                    const std::string ruleName = line.substr(start, end - start);
                    target = ruleName.substr(0, ruleName.rfind('_'));  // the configuration follows
                    flagged = false;
                }
            } else if (!target.empty() && line.rfind("  LINK_FLAGS = ", 0) == 0) {
                flagged = line.find("--no-undefined") != std::string::npos || line.find("-z,defs") != std::string::npos;
            }
        }
        finish();
    }

    BuildPlaces m_build;
    Places m_places;
    std::map<std::string, Target> m_targets;
    std::vector<std::map<std::string, std::string>> m_commands;  // compile_commands.json
    std::set<std::string> m_objects;  // the objects the build makes
    std::set<IncludeViolation, Less> m_found;
};

}  // namespace

std::vector<IncludeViolation> FindBuildViolations(const BuildPlaces& places)
{
    return Checker(places).Run();
}
