// The tree's layering rule, checked on what the build really uses.
#include "BuildLayers.h"

#include "LayerRules.h"
#include "tools/testkit/ShellWords.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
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

// A library a target links: a target of the build, or another library (Qt6::Core, z).
struct Link {
    std::string name;
    std::string through;  // the alias or imported target the link list named, when it is another
};

struct Target {
    std::string type;
    std::string folder;  // from the top of the tree, "" for the top
    std::string unit;
    std::vector<Link> links;  // every alias and imported target followed
};

// What <build>/layering/targets.txt holds besides the targets: aliases and imported targets.
struct LinkNames {
    std::map<std::string, std::string> aliases;  // alias -> its target
    std::map<std::string, std::string> imported;  // imported target -> its links as written
};

// The names in a link list as written, generator expressions taken apart.
std::vector<std::string> NamesIn(const std::string& links)
{
    std::vector<std::string> names;
    static const std::regex name(R"([A-Za-z0-9_.+:-]+)");
    for (auto it = std::sregex_iterator(links.begin(), links.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back(it->str());
    return names;
}

// Follows a name of a link list to what it links: an alias to its target, an imported target to
// itself and to the targets and Qt libraries it links in turn. Each name once.
void Follow(const std::string& name, const std::string& through, const LinkNames& names,
            const std::map<std::string, Target>& targets, std::set<std::string>* seen, std::vector<Link>* links)
{
    if (!seen->insert(name).second)
        return;
    const auto alias = names.aliases.find(name);
    if (alias != names.aliases.end()) {
        Follow(alias->second, through.empty() ? name : through, names, targets, seen, links);
        return;
    }
    links->push_back({name, through});
    const auto imported = names.imported.find(name);
    if (imported == names.imported.end())
        return;
    for (const std::string& next : NamesIn(imported->second))
        if (targets.count(next) || names.aliases.count(next) || names.imported.count(next) ||
            next.rfind("Qt6::", 0) == 0 || next.rfind("Qt::", 0) == 0)
            Follow(next, through.empty() ? name : through, names, targets, seen, links);
}

// <build>/layering/targets.txt: name, type, folder, links (a list), tab-separated; an alias has
// type ALIAS and its target as links, an imported target type IMPORTED_<type> and no folder.
std::map<std::string, Target> ReadTargets(const fs::path& buildDir)
{
    std::map<std::string, Target> targets;
    std::map<std::string, std::vector<std::string>> written;  // target -> its links as written
    LinkNames names;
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
        const std::string links = fields.size() > 3 ? fields[3] : "";
        if (fields[1] == "ALIAS") {
            names.aliases[fields[0]] = links;
            continue;
        }
        if (fields[1].rfind("IMPORTED_", 0) == 0) {
            names.imported[fields[0]] = links;
            continue;
        }
        Target& target = targets[fields[0]];
        target.type = fields[1];
        target.folder = fields[2];
        target.unit = fields[2].empty() ? "" : UnitOf(fields[2] + "/");
        std::istringstream list(links);
        std::string link;
        while (std::getline(list, link, ';'))
            if (!link.empty() && link.rfind("::@", 0) != 0)
                written[fields[0]].push_back(link);
    }
    for (auto& [name, links] : written) {
        std::set<std::string> seen;
        for (const std::string& link : links)
            Follow(link, "", names, targets, &seen, &targets[name].links);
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

    // For a file the build made (under the build folder): the sources of the tree it is a copy of,
    // byte for byte (a header copied into the build folder is still the header it copies).
    const std::vector<std::string>& CopiesOf(const std::string& path)
    {
        static const std::vector<std::string> none;
        const std::string real = Canonical(path);
        std::string relative;
        if (!Under(real, m_build, &relative))
            return none;
        const auto known = m_copies.find(real);
        if (known != m_copies.end())
            return known->second;
        std::vector<std::string>& copies = m_copies[real];
        const std::string text = ReadText(real);
        if (text.empty())
            return copies;
        const auto same = SourcesByContent().find(std::hash<std::string>{}(text));
        if (same != SourcesByContent().end())
            for (const std::string& source : same->second)
                if (ReadText(fs::path(m_source) / source) == text)
                    copies.push_back(source);
        return copies;
    }

private:
    // Every source of the tree's units (not the build folder's), by the hash of its text.
    const std::map<size_t, std::vector<std::string>>& SourcesByContent()
    {
        if (m_indexed)
            return m_sources;
        m_indexed = true;
        std::error_code error;
        for (const std::string& top : SourceTops()) {
            const fs::path folder = fs::path(m_source) / top;
            if (!fs::is_directory(folder, error))
                continue;
            for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
                 it.increment(error)) {
                // A symbolic link counts as the file it leads to.
                const std::string file = Canonical(it->path().string());
                std::string relative;
                if (!it->is_regular_file(error) || !IsSourceFile(it->path()) || Under(file, m_build, &relative) ||
                    !Under(file, m_source, &relative))
                    continue;
                std::vector<std::string>& same = m_sources[std::hash<std::string>{}(ReadText(file))];
                if (std::find(same.begin(), same.end(), relative) == same.end())
                    same.push_back(relative);
            }
        }
        return m_sources;
    }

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
    std::map<std::string, std::vector<std::string>> m_copies;  // a made file -> the sources it copies
    std::map<size_t, std::vector<std::string>> m_sources;
    bool m_indexed = false;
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
                const std::vector<std::string> words = ShellWords(entry.at("command"));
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
        CheckLinkCycles();
        CheckCompileCommands();
        CheckDependencies();
        CheckSymbols();
        const std::vector<LinkStatement> statements = ReadLinkStatements();
        CheckForeignObjects(statements);
        if (m_build.sharedLinksChecked)
            CheckSharedLinks(statements);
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
            for (const Link& link : target.links) {
                const std::string through = link.through.empty() ? "" : " through " + link.through;
                const Target* used = Find(link.name);
                if (used && !MayUse(target.unit, used->unit))
                    Report(name,
                           "links " + link.name + " (" + used->unit + ")" + through + ": " + target.unit +
                               " may not use " + used->unit);
                if (!used && target.unit == "foundation" &&
                    (link.name.rfind("Qt6::", 0) == 0 || link.name.rfind("Qt::", 0) == 0))
                    Report(name, "links " + link.name + through + ": foundation uses no Qt");
            }
    }

    // Targets whose links lead round to themselves, in any unit: each cycle is reported once, on its
    // first target by name, with the way round.
    void CheckLinkCycles()
    {
        std::map<std::string, std::set<std::string>> graph;
        for (const auto& [name, target] : m_targets)
            for (const Link& link : target.links)
                if (Find(link.name) && link.name != name)
                    graph[name].insert(link.name);
        std::set<std::string> done;
        for (const auto& [start, edges] : graph) {
            if (done.count(start))
                continue;
            // The shortest way from start back to itself, breadth first.
            std::map<std::string, std::string> cameFrom;
            std::vector<std::string> queue(edges.begin(), edges.end());
            for (const std::string& next : edges)
                cameFrom.emplace(next, start);
            for (size_t at = 0; at < queue.size() && !cameFrom.count(start); ++at) {
                const auto more = graph.find(queue[at]);
                if (more == graph.end())
                    continue;
                for (const std::string& next : more->second)
                    if (cameFrom.emplace(next, queue[at]).second)
                        queue.push_back(next);
            }
            if (!cameFrom.count(start))
                continue;
            std::vector<std::string> way = {start};
            for (std::string at = cameFrom[start]; at != start; at = cameFrom[at])
                way.insert(way.begin() + 1, at);
            std::string text;
            for (const std::string& member : way) {
                text += member + " -> ";
                done.insert(member);
            }
            Report(start, "is in a cycle of links: " + text + start);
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
        if (!folder && CheckCopy(targetName, *target, path, how, shown))
            return;
        if (!unit.empty() && !MayUse(target->unit, unit))
            Report(targetName, how + " " + shown + " (" + unit + "): " + target->unit + " may not use " + unit);
        else if (unit.empty() && target->unit == "foundation" && m_places.IsQt(path))
            Report(targetName, how + " " + shown + ": foundation uses no Qt");
    }

    // A file the build made that copies sources of the tree is held to the units of those sources:
    // true when it is such a copy (reported when the target may use none of them).
    bool CheckCopy(const std::string& targetName, const Target& target, const std::string& path, const std::string& how,
                   const std::string& shown)
    {
        const std::vector<std::string>& copies = m_places.CopiesOf(path);
        if (copies.empty())
            return false;
        for (const std::string& source : copies)
            if (MayUse(target.unit, ::UnitOf(source)))
                return true;
        const std::string unit = ::UnitOf(copies.front());
        Report(targetName,
               how + " " + shown + ", a copy of " + copies.front() + " (" + unit + "): " + target.unit +
                   " may not use " + unit);
        return true;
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
            const std::vector<std::string> words = ShellWords(command->second);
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

    // Symbols: which targets' objects define each, and which each object takes.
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
                // Taken: undefined, weak undefined (w, v). Defined: strong, weak (W, V: inline
                // functions and template instantiations), unique (u), indirect (i) and common (C).
                // Only the product's definitions count: the tests' fault injectors define the C
                // library's own names (write, fwrite, iconv) in front of it.
                if (type == "U" || type == "w" || type == "v")
                    takes[target].emplace(symbol, line.substr(0, colon));
                else if (type.size() == 1 && std::string("TDBRGSWVuiC").find(type[0]) != std::string::npos &&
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

    // A link or archive statement of build.ninja: the target, what it makes and its explicit inputs.
    struct LinkStatement {
        std::string target;
        std::string output;
        bool shared = false;  // a shared library or a module
        std::vector<std::string> inputs;
    };

    // The words of a ninja path list ("$ " a space in a path, "$:" a colon, "$$" a dollar).
    static std::vector<std::string> NinjaPaths(const std::string& text)
    {
        std::vector<std::string> paths;
        std::string path;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '$' && i + 1 < text.size()) {
                path += text[++i];
            } else if (text[i] == ' ') {
                if (!path.empty())
                    paths.push_back(path);
                path.clear();
            } else {
                path += text[i];
            }
        }
        if (!path.empty())
            paths.push_back(path);
        return paths;
    }

    std::vector<LinkStatement> ReadLinkStatements()
    {
        std::vector<LinkStatement> statements;
        std::istringstream lines(ReadText(fs::path(m_build.buildDir) / "build.ninja"));
        std::string line;
        while (std::getline(lines, line)) {
            while (!line.empty() && line.back() == '$') {  // a statement continued on the next line
                std::string more;
                if (!std::getline(lines, more))
                    break;
                line.pop_back();
                line += more.substr(std::min(more.find_first_not_of(' '), more.size()));
            }
            if (line.rfind("build ", 0) != 0)
                continue;
            for (const char* kind : {"_STATIC_LIBRARY_LINKER__", "_SHARED_LIBRARY_LINKER__", "_MODULE_LIBRARY_LINKER__",
                                     "_EXECUTABLE_LINKER__"}) {
                const size_t at = line.find(kind);
                if (at == std::string::npos)
                    continue;
                const size_t start = at + std::string(kind).size();
                const size_t end = line.find(' ', start);
                const std::string rule = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
                LinkStatement statement;
                statement.target = rule.substr(0, rule.rfind('_'));  // the configuration follows
                statement.shared = std::string(kind) != "_STATIC_LIBRARY_LINKER__" &&
                    std::string(kind) != "_EXECUTABLE_LINKER__";
                // "build <output>: <rule> <inputs> | <implicit> || <order-only>"
                size_t colon = 6;
                while ((colon = line.find(':', colon)) != std::string::npos && line[colon - 1] == '$')
                    ++colon;
                const std::vector<std::string> outputs = NinjaPaths(line.substr(6, std::min(colon, at) - 6));
                statement.output = outputs.empty() ? "" : outputs.front();
                std::string inputs = end == std::string::npos ? "" : line.substr(end);
                const size_t bar = inputs.find(" |");
                statement.inputs = NinjaPaths(bar == std::string::npos ? inputs : inputs.substr(0, bar));
                statements.push_back(statement);
                break;
            }
        }
        return statements;
    }

    // Objects a target takes from another target ($<TARGET_OBJECTS:...> among its sources).
    void CheckForeignObjects(const std::vector<LinkStatement>& statements)
    {
        for (const LinkStatement& statement : statements) {
            const Target* target = Find(statement.target);
            if (!target)
                continue;
            std::set<std::string> reported;
            for (const std::string& input : statement.inputs) {
                const std::string owner = TargetOfObject(input);
                const Target* other = Find(owner);
                if (!other || owner == statement.target || other->unit.empty() || MayUse(target->unit, other->unit) ||
                    !reported.insert(owner).second)
                    continue;
                Report(statement.target,
                       "takes the objects of " + owner + " (" + other->unit + "): " + target->unit + " may not use " +
                           other->unit);
            }
        }
    }

    // Whether the linker's arguments, in their order, make it refuse undefined names: the last of
    // --no-undefined, -z defs, --unresolved-symbols=report-all/ignore-in-shared-libs (on) and
    // -z undefs, --unresolved-symbols=ignore-all/ignore-in-object-files (off) holds, unless the
    // errors were turned into warnings (--warn-unresolved-symbols).
    static std::string UndefinedNamesAllowedBy(const std::vector<std::string>& linkerArgs)
    {
        bool refused = false;
        std::string last = "nothing asks for it";
        bool warnOnly = false;
        for (size_t i = 0; i < linkerArgs.size(); ++i) {
            const std::string& arg = linkerArgs[i];
            std::string z;
            if (arg == "-z" && i + 1 < linkerArgs.size())
                z = linkerArgs[++i];
            else if (arg.rfind("-z", 0) == 0 && arg.size() > 2)
                z = arg.substr(2);
            const std::string option = arg.rfind("--", 0) == 0 ? arg.substr(1) : arg;
            if (option == "-no-undefined" || z == "defs") {
                refused = true;
            } else if (z == "undefs") {
                refused = false;
                last = "-z undefs";
            } else if (option.rfind("-unresolved-symbols=", 0) == 0) {
                const std::string how = option.substr(option.find('=') + 1);
                refused = how == "report-all" || how == "ignore-in-shared-libs";
                last = arg;
            } else if (option == "-warn-unresolved-symbols") {
                warnOnly = true;
            } else if (option == "-error-unresolved-symbols") {
                warnOnly = false;
            }
        }
        if (refused && warnOnly)
            return "--warn-unresolved-symbols";
        return refused ? "" : last;
    }

    // The arguments the compiler driver hands the linker, from its command line (response files
    // read): -Wl,a,b and -Xlinker a, and the driver's own -z.
    std::vector<std::string> LinkerArgs(const std::vector<std::string>& words)
    {
        std::vector<std::string> args;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word.rfind("-Wl,", 0) == 0) {
                std::istringstream parts(word.substr(4));
                std::string part;
                while (std::getline(parts, part, ','))
                    args.push_back(part);
            } else if ((word == "-Xlinker" || word == "-z") && i + 1 < words.size()) {
                if (word == "-z")
                    args.push_back(word);
                args.push_back(words[++i]);
            } else if (word.size() > 1 && word[0] == '@') {
                const fs::path file = fs::path(m_build.buildDir) / word.substr(1);
                if (fs::exists(file)) {
                    const std::vector<std::string> more = LinkerArgs(ShellWords(ReadText(file)));
                    args.insert(args.end(), more.begin(), more.end());
                }
            }
        }
        return args;
    }

    // Each shared library and module as ninja really links it: the linker must refuse undefined
    // names, so that none leans on names of whatever program loads it.
    void CheckSharedLinks(const std::vector<LinkStatement>& statements)
    {
        std::map<std::string, std::string> targetOf;  // output -> target
        std::string command = Quoted(m_build.ninja) + " -C " + Quoted(m_build.buildDir) + " -t commands -s";
        for (const LinkStatement& statement : statements) {
            const Target* target = Find(statement.target);
            if (!statement.shared || !target || target->unit.empty())
                continue;
            targetOf[statement.output] = statement.target;
            command += " " + Quoted(statement.output);
        }
        if (targetOf.empty())
            return;
        std::set<std::string> seen;
        std::istringstream lines(::Run(command + " 2>/dev/null"));
        std::string line;
        while (std::getline(lines, line)) {
            const std::vector<std::string> words = ShellWords(line);
            for (size_t i = 0; i + 1 < words.size(); ++i) {
                const auto output = targetOf.find(words[i + 1]);
                if (words[i] != "-o" || output == targetOf.end())
                    continue;
                seen.insert(output->first);
                const std::string allowed = UndefinedNamesAllowedBy(LinkerArgs(words));
                if (!allowed.empty())
                    Report(output->second, "is a shared library linked without -Wl,--no-undefined (" + allowed + ")");
            }
        }
        for (const auto& [output, target] : targetOf)
            if (!seen.count(output))
                Report(target, "has no link command in the build: build it again");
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
