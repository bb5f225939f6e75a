// A package zip unpacked while it comes in: its listed files written beside their targets.
#pragma once

#include "common/update/InstallLeftovers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// One file unpacked ahead of the install: a temporary beside its target ("<name>.hall-new-XXXXXX"),
// with the CRC and size of what was written, to be checked against the archive's directory.
struct UnpackedFile {
    std::string temporary;  // file-system path
    uint32_t crc = 0;
    uint32_t size = 0;
    bool taken = false;  // the installer has it; taken atomically (one list entry of the target wins)
};

// The files unpacked ahead from one package, by target (file-system path). Whatever the installer
// did not take is removed with the set, so no temporary outlives its task's run; one left by a
// killed run goes with the next run's leftovers.
class CUnpackedFiles {
public:
    CUnpackedFiles() = default;
    ~CUnpackedFiles() { Clear(); }
    CUnpackedFiles(const CUnpackedFiles&) = delete;
    CUnpackedFiles& operator=(const CUnpackedFiles&) = delete;
    CUnpackedFiles(CUnpackedFiles&& other) noexcept : m_files(std::move(other.m_files)) { other.m_files.clear(); }
    CUnpackedFiles& operator=(CUnpackedFiles&& other) noexcept;

    // The file unpacked for the target, null when none was. Finding does not change the set, so
    // the installer's threads may look up different targets side by side.
    UnpackedFile* Find(const std::string& nativeTarget);
    void Add(const std::string& nativeTarget, UnpackedFile file) { m_files[nativeTarget] = std::move(file); }
    // Removes the temporaries the installer did not take and forgets them all.
    void Clear();
    bool Empty() const { return m_files.empty(); }

private:
    std::map<std::string, UnpackedFile> m_files;
};

// A listed file a package may hold: where it goes and how long the list says it is.
struct StreamTarget {
    std::string path;  // file-system path
    uint32_t size = 0;
};

// Threads: Arrived and Finish are called by the thread that writes the package (the transfer's);
// the unpacking runs on threads of the stream's own, which only read the package file. Shared
// state is guarded by m_lock. The local headers are read in archive order as their bytes come
// in, and each listed file whose data is all in is unpacked: inflated, its CRC and size checked
// against its header. An entry that cannot be read in a stream (encrypted, sizes after the data,
// zip64) ends the reading there: the installer unpacks the rest from the whole archive as usual.
// Nothing here is put in place.
class CPackageStream {
public:
    // fd: the package file being written (read with pread only). targets: each listed file, keyed
    // by StreamEntryKey of its path in the package; only targets whose folder exists are written.
    CPackageStream(int fd, std::unordered_map<std::string, StreamTarget> targets, size_t threads);
    // Stops the unpacking and removes every temporary not handed out by Finish.
    ~CPackageStream();
    CPackageStream(const CPackageStream&) = delete;
    CPackageStream& operator=(const CPackageStream&) = delete;

    // The package file now holds its first bytes bytes.
    void Arrived(int64_t bytes);
    // No more bytes come: unpacks what they allow, waits for it and hands out the files unpacked.
    void Finish(CUnpackedFiles* out);

    // The key of a path in a package: "/" for "\" and ASCII letters folded, GBK pairs kept.
    static std::string StreamEntryKey(const std::string& gbkPath);

private:
    // One listed file's data in the package.
    struct Job {
        std::string target;  // file-system path
        int64_t dataStart = 0;
        int64_t dataEnd = 0;
        uint32_t method = 0;  // 0 stored, 8 deflated
        uint32_t crc = 0;
        uint32_t size = 0;
    };

    void ReadHeaders();  // with m_lock held
    void Work();
    bool Unpack(const Job& job, UnpackedFile* file, std::vector<char>& in, std::vector<char>& out);

    const int m_fd;
    std::unordered_map<std::string, StreamTarget> m_targets;
    std::mutex m_lock;
    std::condition_variable m_wake;  // bytes arrived, or the end
    int64_t m_arrived = 0;  // guarded by m_lock, as everything down to m_threads
    int64_t m_nextHeader = 0;
    bool m_headersEnded = false;  // no more entries are read in the stream
    bool m_finished = false;  // no more bytes come
    std::atomic<bool> m_stopped{false};  // also read by the unpacking outside the lock
    std::vector<Job> m_jobs;
    size_t m_ready = 0;  // the jobs before this one have all their data in
    size_t m_nextJob = 0;  // the next job a thread takes, never beyond m_ready
    std::map<std::string, UnpackedFile> m_done;
    std::vector<std::thread> m_threads;
};
