// Update lists, file zips and package zips made by the tests of the update task engine.
#pragma once

#include "foundation/util/Md5.h"
#include "foundation/util/TextConv.h"
#include "tools/testkit/EventDeadline.h"
#include "tools/testkit/ZipFixture.h"
#include "updater/TaskState.h"
#include "updater/UpdateTask.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The MD5 of every byte of the data (Md5Hex stops at the first zero byte).
inline std::string BytesMd5(const std::string& data)
{
    Md5Context context;
    context.Append(data.data(), static_cast<int64_t>(data.size()));
    uint8_t digest[16];
    context.Finish(digest);
    return Md5DigestToHex(digest);
}

// A relative folder of a list ("a\\b\\") in file-system form ("a/b/").
// Bytes that do not compress, the same for the same seed.
inline std::string NoiseBytes(size_t size, uint32_t seed)
{
    std::string data(size, '\0');
    for (char& c : data) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return data;
}

inline std::string ToForwardSlashesForTest(std::string folder)
{
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    return folder;
}

// The bytes of a zip holding the entries.
inline std::string ZipBytes(const std::vector<ZipFixtureEntry>& entries)
{
    char path[] = "/tmp/hall-zip-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    WriteZipFixture(path, entries);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    unlink(path);
    return bytes.str();
}

// One file of a module as the list names it: its folder ("" or ending in "\"), name and content.
struct ModuleFile {
    std::string folder;
    std::string name;
    std::string data;

    // The file's own zip: the file at the top level under its name.
    std::string OwnZip() const { return ZipBytes({ZipFixtureEntry::File(name, data)}); }
    std::string Md5() const { return BytesMd5(data); }
    // Its "File" element; the zip attributes describe OwnZip unless given.
    std::string Xml() const { return Xml(OwnZip()); }
    std::string Xml(const std::string& zip) const
    {
        return "<File Name=\"" + name + "\" Size=\"" + std::to_string(data.size()) + "\" ZipSize=\"" +
            std::to_string(zip.size()) + "\" MD5=\"" + Md5() + "\" ZipMD5=\"" + BytesMd5(zip) + "\"/>";
    }
};

// The XML of a list whose top folder holds the files (their folders become nested "Directory"
// elements, one level deep) and then the extra text (packages, usually).
inline std::string ListXml(const std::vector<ModuleFile>& files, const std::string& extra = std::string(),
                           const std::string& version = "1.0.1")
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<List Name=\"Vava\" AppKey=\"Vava\" Version=\"" +
        version + "\">\n<Directory Name=\"top\">\n";
    for (const ModuleFile& file : files) {
        if (file.folder.empty()) {
            xml += file.Xml() + "\n";
        } else {
            std::string name = file.folder.substr(0, file.folder.size() - 1);
            xml += "<Directory Name=\"" + name + "\">" + file.Xml() + "</Directory>\n";
        }
    }
    return xml + extra + "</Directory>\n</List>\n";
}

// A package element and the zip that goes with it, holding the files under folder + name.
struct ModulePackage {
    explicit ModulePackage(std::string packageName) : name(std::move(packageName)) {}

    std::string name;
    std::vector<ZipFixtureEntry> entries;
    std::vector<std::string> md5s;

    ModulePackage& Add(const ModuleFile& file)
    {
        entries.push_back(ZipFixtureEntry::File(file.folder + file.name, file.data));
        md5s.push_back(file.Md5());
        return *this;
    }
    std::string Zip() const { return ZipBytes(entries); }
    std::string Xml() const { return Xml(Zip()); }
    std::string Xml(const std::string& zip) const
    {
        std::string xml = "<Package Name=\"" + name + "\" Size=\"" + std::to_string(zip.size()) + "\" MD5=\"" +
            BytesMd5(zip) + "\">";
        for (const std::string& md5 : md5s)
            xml += "<File MD5=\"" + md5 + "\"/>";
        return xml + "</Package>";
    }
};

inline std::string PackagesXml(const std::vector<std::string>& packages)
{
    std::string xml = "<ZipPackages>";
    for (const std::string& package : packages)
        xml += package;
    return xml + "</ZipPackages>\n";
}

// The list zip as the servers offer it: key + ".xml" at the top level.
inline std::string ListZip(const std::string& key, const std::string& xml)
{
    return ZipBytes({ZipFixtureEntry::File(key + ".xml", xml)});
}

// Every state the task queued, oldest first.
inline std::vector<TaskStateRecord> DrainStates(CUpdateTask& task)
{
    std::vector<TaskStateRecord> states;
    TaskStateRecord record;
    while (task.PopState(&record))
        states.push_back(record);
    return states;
}

// Waits until the task has queued a state that passes the test, at most ms (an EventDeadline);
// every record popped is kept.
template <typename Test>
bool WaitForState(CUpdateTask& task, std::vector<TaskStateRecord>* states, Test test, int ms = kEventDeadlineMs)
{
    EventDeadline deadline(ms);
    while (!deadline.Passed()) {
        TaskStateRecord record;
        while (task.PopState(&record)) {
            states->push_back(record);
            if (test(record.state))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Waits until the task has queued a final state, at most ms (an EventDeadline); every record
// popped is kept.
inline bool WaitForFinalState(CUpdateTask& task, std::vector<TaskStateRecord>* states, int ms = kEventDeadlineMs)
{
    return WaitForState(task, states, IsFinalTaskState, ms);
}

// The states and texts of the records, readable in a failure message.
inline std::string Describe(const std::vector<TaskStateRecord>& records)
{
    std::string text;
    for (const TaskStateRecord& record : records)
        text += std::to_string(record.state) + " " + AnsiToUtf8(record.text) + "\n";
    return text;
}

// The states of the records in order.
inline std::vector<int32_t> StatesOf(const std::vector<TaskStateRecord>& records)
{
    std::vector<int32_t> states;
    for (const TaskStateRecord& record : records)
        states.push_back(record.state);
    return states;
}
