// The sensitive-word module: HasSensitiveWord over the word list that sits beside the module.
#include "modules/lexguard/WordMatcher.h"

#include <dlfcn.h>

#include <fstream>
#include <mutex>
#include <string>

namespace {

// One GBK word a line; "\r" line ends are taken too and empty lines are skipped.
constexpr const char* kWordListName = "lexguard.txt";

// The folder this module was loaded from, ending in "/".
std::string ModuleFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname)
        return "./";
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

const CWordMatcher& Matcher()
{
    static CWordMatcher matcher;
    static std::once_flag built;
    std::call_once(built, [] {
        std::ifstream in(ModuleFolder() + kWordListName, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            matcher.Add(line);
        }
        matcher.Build();
    });
    return matcher;
}

}  // namespace

// The first listed word found in a GBK text, or null for a clean text. Safe from any thread.
extern "C" __attribute__((visibility("default"))) const char* HasSensitiveWord(const char* text)
{
    return Matcher().Find(text);
}
