// What the programs of an end-to-end test wrote last: the tails of their output and log files, for
// the test to print when it fails.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

// The functions are safe from any thread; files are read as they are at the call.
namespace lastlogged {

// Lines per file: enough to see what a program was doing when a step did not come.
constexpr int kLines = 25;

// The text's last count lines, each ending with a line end.
inline std::string LastLines(const std::string& text, int count)
{
    size_t end = text.size();
    if (end > 0 && text[end - 1] == '\n')
        --end;
    // Back from the end over count line ends: the line after the last one passed comes first.
    size_t start = 0;
    for (size_t at = end; count > 0 && at > 0; --count) {
        const size_t newline = text.rfind('\n', at - 1);
        start = newline == std::string::npos ? 0 : newline + 1;
        at = newline == std::string::npos ? 0 : newline;
    }
    return end == 0 ? std::string() : text.substr(start, end - start) + "\n";
}

// GBK bytes (the programs' log files) in UTF-8; a byte that does not convert shows as '?'.
inline std::string FromGbk(const std::string& text)
{
    iconv_t convert = iconv_open("UTF-8", "GB18030");
    if (convert == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string out;
    std::vector<char> buffer(text.size() * 2 + 16);
    std::string in = text;
    char* from = in.data();
    size_t left = in.size();
    while (left > 0) {
        char* to = buffer.data();
        size_t room = buffer.size();
        const size_t done = iconv(convert, &from, &left, &to, &room);
        out.append(buffer.data(), to);
        if (done == static_cast<size_t>(-1) && left > 0 && errno != E2BIG) {
            out += '?';
            ++from;
            --left;
        }
    }
    iconv_close(convert);
    return out;
}

// The file's last lines under a heading with its path, in UTF-8 (from GBK when gbk); empty when the
// file is missing or empty.
inline std::string FileTail(const std::string& path, bool gbk, int count = kLines)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string tail = LastLines(gbk ? FromGbk(text.str()) : text.str(), count);
    return tail.empty() ? std::string() : "--- " + path + " (last lines)\n" + tail;
}

// FileTail of every file under the folder whose name ends with one of the endings, in the order of
// their paths: "*.log" files are the programs' logs (GBK), the others UTF-8.
inline std::string TailsUnder(const std::string& folder, std::initializer_list<const char*> endings, int count = kLines)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (const char* ending : endings) {
            const std::string end = ending;
            if (it->is_regular_file() && name.size() > end.size() &&
                name.compare(name.size() - end.size(), end.size(), end) == 0)
                paths.push_back(it->path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::string all;
    for (const std::string& path : paths) {
        const bool gbk = path.size() > 4 && path.compare(path.size() - 4, 4, ".log") == 0;
        all += FileTail(path, gbk, count);
    }
    return all;
}

// Prints what what() gives when the running test has failed by the time this goes out of scope:
// for a test body that runs programs without a fixture to print them in its TearDown. On the
// test's own thread.
class PrintedOnFailure {
public:
    explicit PrintedOnFailure(std::function<std::string()> what) : m_what(std::move(what)) {}
    ~PrintedOnFailure()
    {
        if (::testing::Test::HasFailure()) {
            std::printf("%s", m_what().c_str());
            std::fflush(stdout);
        }
    }
    PrintedOnFailure(const PrintedOnFailure&) = delete;
    PrintedOnFailure& operator=(const PrintedOnFailure&) = delete;

private:
    const std::function<std::string()> m_what;
};

}  // namespace lastlogged
