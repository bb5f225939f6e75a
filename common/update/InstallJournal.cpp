// The journal of an install that replaces a set of files as one.
#include "InstallJournal.h"

#include "InstallLeftovers.h"
#include "VersionIni.h"

#include "foundation/util/ReplacingFile.h"
#include "foundation/util/TextConv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kJournalFile[] = "config/install.journal";
const char kHeader[] = "hall install journal 1";
// A journal lists the files of one install; a longer file is not one this program wrote.
constexpr size_t kMaxJournalBytes = 16 * 1024 * 1024;

// Bytes that would end a line or a field, and "%" itself, as "%XX".
std::string Escape(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '%') {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool Unescape(const std::string& text, std::string* plain)
{
    plain->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *plain += text[i];
            continue;
        }
        const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        *plain += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// The fields of a line split at its tabs, each unescaped; false for a damaged one.
bool Fields(const std::string& line, std::vector<std::string>* fields)
{
    fields->clear();
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        std::string field;
        if (!Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start), &field))
            return false;
        fields->push_back(std::move(field));
        if (tab == std::string::npos)
            return true;
        start = tab + 1;
    }
}

// A path of the install, below its folder: relative, each of its steps a name.
bool IsInstallPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// The temporary or second name the installer gives a file beside its target.
bool IsNameBeside(const std::string& name, const std::string& target)
{
    const size_t slash = name.rfind('/');
    const std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.size() > target.size() && name.compare(0, target.size(), target) == 0 && IsInstallTemporary(base) &&
        name.compare(target.size(), strlen(kTemporaryMark), kTemporaryMark) == 0 &&
        name.size() == target.size() + strlen(kTemporaryMark) + 6;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Whether the file's new content is in place: its temporary is gone, and its target is there and
// is not the old file, which its second name still holds (until an undoing renames it back).
bool InPlace(const std::string& folder, const InstallJournalFile& file)
{
    struct stat target, backup;
    if (Exists(folder + file.temporary) || lstat((folder + file.target).c_str(), &target) != 0)
        return false;
    if (file.backup.empty())
        return true;
    if (lstat((folder + file.backup).c_str(), &backup) != 0)
        return false;  // put back already
    return target.st_ino != backup.st_ino || target.st_dev != backup.st_dev;
}

// Flushes the folders of the paths, so that their renames are on the disk.
void FlushFolders(const std::string& folder, const std::vector<InstallJournalFile>& files)
{
    std::set<std::string> folders;
    for (const InstallJournalFile& file : files) {
        const size_t slash = file.target.rfind('/');
        folders.insert(folder + (slash == std::string::npos ? "" : file.target.substr(0, slash + 1)));
    }
    for (const std::string& path : folders) {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
}

std::string Why(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + strerror(error);
}

}  // namespace

std::string InstallJournalPath(const std::string& folder)
{
    return folder + kJournalFile;
}

bool HasInstallJournal(const std::string& folder)
{
    return Exists(InstallJournalPath(folder));
}

bool WriteInstallJournal(const std::string& folder, const InstallJournal& journal)
{
    std::string text = std::string(kHeader) + "\n";
    text += journal.undoing ? "undo\n" : "complete\n";
    if (!journal.key.empty())
        text += "record\t" + Escape(journal.key) + "\t" + Escape(journal.version) + "\t" + Escape(journal.checksum) +
            "\n";
    for (const InstallJournalFile& file : journal.files)
        text += "file\t" + Escape(file.target) + "\t" + Escape(file.temporary) + "\t" + Escape(file.backup) + "\n";
    const std::string path = InstallJournalPath(folder);
    mkdir((folder + "config").c_str(), 0755);
    return ReplaceFileBytes(path, text, 0644, "the install journal", kTemporaryMark);
}

bool ReadInstallJournal(const std::string& folder, InstallJournal* journal)
{
    *journal = InstallJournal();
    std::ifstream in(InstallJournalPath(folder), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return false;
    if (!std::getline(in, line) || (line != "undo" && line != "complete"))
        return false;
    journal->undoing = line == "undo";
    size_t bytes = 0;
    std::vector<std::string> fields;
    std::set<std::string> targets;
    while (std::getline(in, line)) {
        bytes += line.size() + 1;
        if (bytes > kMaxJournalBytes || !Fields(line, &fields))
            return false;
        if (fields[0] == "record" && fields.size() == 4 && journal->key.empty() && !fields[1].empty()) {
            journal->key = fields[1];
            journal->version = fields[2];
            journal->checksum = fields[3];
            continue;
        }
        if (fields[0] != "file" || fields.size() != 4)
            return false;
        InstallJournalFile file{fields[1], fields[2], fields[3]};
        if (!IsInstallPath(file.target) || !targets.insert(file.target).second ||
            !IsNameBeside(file.temporary, file.target) ||
            (!file.backup.empty() && !IsNameBeside(file.backup, file.target)))
            return false;
        journal->files.push_back(std::move(file));
    }
    return in.eof();
}

bool UndoInstall(const std::string& folder, InstallJournal& journal, std::string* error, int* putBack)
{
    if (!journal.undoing) {
        journal.undoing = true;
        if (!WriteInstallJournal(folder, journal)) {
            *error = Why("cannot mark the journal as undoing", InstallJournalPath(folder), errno);
            return false;
        }
    }
    // The last put in place first, so that the programs, put in place last, are the first back.
    for (auto file = journal.files.rbegin(); file != journal.files.rend(); ++file) {
        const std::string target = folder + file->target;
        const std::string temporary = folder + file->temporary;
        if (Exists(temporary)) {  // not put in place: the target is still the old file
            unlink(temporary.c_str());
            continue;
        }
        if (!InPlace(folder, *file))
            continue;
        if (file->backup.empty()) {  // a file the install added
            if (unlink(target.c_str()) != 0 && errno != ENOENT) {
                *error = Why("cannot remove", target, errno);
                return false;
            }
        } else if (rename((folder + file->backup).c_str(), target.c_str()) != 0) {
            *error = Why("cannot put back", target, errno);
            return false;
        }
        if (putBack)
            ++*putBack;
    }
    FlushFolders(folder, journal.files);
    if (unlink(InstallJournalPath(folder).c_str()) != 0 && errno != ENOENT) {
        *error = Why("cannot remove", InstallJournalPath(folder), errno);
        return false;
    }
    // A second name that named the old file in place (its file was never replaced) goes too.
    for (const InstallJournalFile& file : journal.files)
        if (!file.backup.empty())
            unlink((folder + file.backup).c_str());
    return true;
}

bool EndInstall(const std::string& folder, const InstallJournal& journal)
{
    if (unlink(InstallJournalPath(folder).c_str()) != 0 && errno != ENOENT)
        return false;
    for (const InstallJournalFile& file : journal.files)
        if (!file.backup.empty())
            unlink((folder + file.backup).c_str());
    return true;
}

InstallFinish FinishUnfinishedInstall(const std::string& folder)
{
    InstallFinish finish;
    if (!HasInstallJournal(folder))
        return finish;
    if (!ReadInstallJournal(folder, &finish.journal)) {
        finish.outcome = UnfinishedInstall::kFailed;
        finish.error = "the journal " + InstallJournalPath(folder) + " cannot be read";
        return finish;
    }
    InstallJournal& journal = finish.journal;
    // Each new file is in place or waits beside its target; one that is gone cannot complete it.
    bool complete = !journal.undoing;
    for (const InstallJournalFile& file : journal.files)
        complete = complete && (Exists(folder + file.temporary) || InPlace(folder, file));
    std::string why;
    for (const InstallJournalFile& file : journal.files) {
        if (!complete || !Exists(folder + file.temporary))
            continue;
        if (rename((folder + file.temporary).c_str(), (folder + file.target).c_str()) != 0) {
            why = Why("cannot put in place", folder + file.target, errno);
            complete = false;
            break;
        }
        ++finish.renamed;
    }
    if (complete) {
        FlushFolders(folder, journal.files);
        if (!journal.key.empty()) {
            CVersionIni versions(Utf8ToAnsi(folder) + "config/versions.dat");
            if (!versions.WriteModule(journal.key, journal.version, journal.checksum)) {
                finish.outcome = UnfinishedInstall::kFailed;
                finish.error = Why("cannot record the version in", folder + "config/versions.dat", errno);
                return finish;
            }
        }
        EndInstall(folder, journal);
        finish.outcome = UnfinishedInstall::kCompleted;
        return finish;
    }
    if (!UndoInstall(folder, journal, &finish.error, &finish.renamed)) {
        finish.outcome = UnfinishedInstall::kFailed;
        return finish;
    }
    finish.outcome = UnfinishedInstall::kUndone;
    finish.error = why.empty() ? "a new file is missing" : why;
    return finish;
}
