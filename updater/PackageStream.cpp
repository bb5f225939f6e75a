// A package zip unpacked while it comes in: its listed files written beside their targets.
#include "updater/PackageStream.h"

#include "foundation/base/WholeTransfer.h"
#include "foundation/util/FileUtil.h"
#include "foundation/util/PathUtil.h"
#include "foundation/util/TextConv.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Unpacks the wanted entries of a zip whose file is still growing. Arrived walks the local headers
// that have come in and queues a job for each match; once a job's data is whole, a worker writes
// it to a temporary, checks it and records it in m_done. Finish lets the workers empty the queue,
// joins them and moves the results into a CUnpackedFiles, which deletes what nobody took. The
// queue and results are shared under m_lock, while the slow unpacking runs outside it. Finish ends
// the workers, so it has to be the last call before destruction.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr size_t kLocalHeaderBytes = 30;
constexpr uint32_t kEncrypted = 0x1;
constexpr uint32_t kSizesAfterData = 0x8;
constexpr uint32_t kUtf8Name = 0x800;
constexpr uint32_t kStored = 0;
constexpr uint32_t kDeflated = 8;
constexpr size_t kBlock = 256 * 1024;

// Put together byte by byte, so neither the alignment of p nor the byte order of the machine
// matters.
uint32_t Le16(const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

uint32_t Le32(const unsigned char* p)
{
    // The cast keeps a top byte of 0x80 or more from shifting into the sign of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// pread leaves the file offset alone, so several workers can share the descriptor with whoever
// writes through it. It may return less than asked, hence the loop; reaching the end of the file
// early counts as failure.
bool ReadAt(int fd, void* buffer, size_t size, int64_t offset)
{
    auto* bytes = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = pread(fd, bytes, size, offset);
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool FolderOfExists(const std::string& nativePath)
{
    const size_t slash = nativePath.rfind('/');
    struct stat st;
    // The slash stays in the path, so a file directly under the root is looked up as "/" and not
    // as an empty path.
    return slash != std::string::npos && stat(nativePath.substr(0, slash + 1).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

CUnpackedFiles& CUnpackedFiles::operator=(CUnpackedFiles&& other) noexcept
{
    if (this != &other) {
        // The set's own temporaries are deleted before the new ones replace them, which is why
        // assigning a set to itself must be caught first.
        Clear();
        m_files = std::move(other.m_files);
        other.m_files.clear();
    }
    return *this;
}

// The pointer leads into the map and holds until Clear or an assignment to the set.
UnpackedFile* CUnpackedFiles::Find(const std::string& nativeTarget)
{
    auto found = m_files.find(nativeTarget);
    return found == m_files.end() ? nullptr : &found->second;
}

void CUnpackedFiles::Clear()
{
    for (const auto& [target, file] : m_files) {
        if (!file.taken)
            unlink(file.temporary.c_str());
    }
    m_files.clear();
}

CPackageStream::CPackageStream(int fd, std::unordered_map<std::string, StreamTarget> targets, size_t threads)
    : m_fd(fd), m_targets(std::move(targets))
{
    // Started in the constructor's body, when every member the workers use already exists.
    for (size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Work(); });
}

CPackageStream::~CPackageStream()
{
    {
        // Set under the lock, so a worker that has just tested its wait condition cannot fall
        // asleep and miss the wake-up.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopped = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    for (const auto& [target, file] : m_done)
        unlink(file.temporary.c_str());
}

std::string CPackageStream::StreamEntryKey(const std::string& gbkPath)
{
    std::string key = ToSlashes(gbkPath);
    for (size_t i = 0; i < key.size(); ++i) {
        // The second byte of a GBK pair can lie between 'A' and 'Z'; folding it would make another
        // character, so the pair is stepped over.
        if (IsGbkLeadByte(static_cast<unsigned char>(key[i])) && i + 1 < key.size())
            ++i;
        else if (key[i] >= 'A' && key[i] <= 'Z')
            key[i] = static_cast<char>(key[i] - 'A' + 'a');
    }
    return key;
}

void CPackageStream::Arrived(int64_t bytes)
{
    size_t ready = 0;  // files whose data came in whole with these bytes
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_arrived = bytes;
        ReadHeaders();
        // Jobs stand in archive order, so the first incomplete one ends the count. With data
        // ending at 1000, 5000 and 9000, an arrival of 6000 brings m_ready to 2.
        for (; m_ready < m_jobs.size() && m_jobs[m_ready].dataEnd <= m_arrived; ++m_ready)
            ++ready;
    }
    if (ready == 1)
        m_wake.notify_one();
    else if (ready > 1)
        m_wake.notify_all();
}

void CPackageStream::Finish(CUnpackedFiles* out)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Workers leave only when no ready job remains, so the joins below wait for the whole
        // queue; after them m_done needs no lock.
        m_finished = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    // Keeps the destructor from joining the same threads again, as clearing m_done below keeps it
    // from deleting files already handed out.
    m_threads.clear();
    for (auto& [target, file] : m_done)
        out->Add(target, std::move(file));
    m_done.clear();
}

void CPackageStream::ReadHeaders()
{
    while (!m_headersEnded && m_nextHeader + static_cast<int64_t>(kLocalHeaderBytes) <= m_arrived) {
        unsigned char header[kLocalHeaderBytes];
        if (!ReadAt(m_fd, header, sizeof(header), m_nextHeader) || Le32(header) != kLocalHeaderSignature) {
            m_headersEnded = true;  // the central directory, or bytes that are no entry
            return;
        }
        const uint32_t flags = Le16(header + 6), method = Le16(header + 8);
        const uint32_t compressed = Le32(header + 18), size = Le32(header + 22);
        const int64_t nameStart = m_nextHeader + static_cast<int64_t>(kLocalHeaderBytes);
        // A header at 0 with a 10-byte name and 4 extra bytes has its data at 44; with 100
        // compressed bytes the next header is at 144.
        const int64_t dataStart = nameStart + Le16(header + 26) + Le16(header + 28);
        // Sizes given after the data, or the all-ones mark of zip64, leave the place of the next
        // header unknown.
        if ((flags & (kEncrypted | kSizesAfterData)) || compressed == UINT32_MAX || size == UINT32_MAX) {
            m_headersEnded = true;
            return;
        }
        // m_nextHeader has not moved, so the next Arrived reads this header again.
        if (dataStart > m_arrived)
            return;  // the name comes with the next bytes
        std::string name(Le16(header + 26), '\0');
        if (!ReadAt(m_fd, name.data(), name.size(), nameStart)) {
            m_headersEnded = true;
            return;
        }
        if (flags & kUtf8Name)
            name = Utf8ToAnsi(name);
        // Only a file as long as the list says is written, so a package cannot fill the disk
        // before its digest is known.
        auto target = m_targets.find(StreamEntryKey(name));
        if (target != m_targets.end() && (method == kStored || method == kDeflated) && size == target->second.size &&
            FolderOfExists(target->second.path)) {
            m_jobs.push_back(
                Job{target->second.path, dataStart, dataStart + compressed, method, Le32(header + 14), size});
            m_targets.erase(target);  // a name listed twice: the first entry counts, as a lookup finds it
        }
        // Entries that match no target are stepped over too. The new position may lie beyond
        // m_arrived; the loop then rests until enough bytes are in.
        m_nextHeader = dataStart + compressed;
    }
}

void CPackageStream::Work()
{
    std::vector<char> in(kBlock), out(kBlock);
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopped || m_finished || m_nextJob < m_ready; });
        if (m_stopped || m_nextJob == m_ready)
            return;  // after the end, a file whose data did not come in whole is left
        // Copied, because ReadHeaders may grow m_jobs and move its elements while the lock is
        // released.
        const Job job = m_jobs[m_nextJob++];
        lock.unlock();
        UnpackedFile file;
        const bool unpacked = Unpack(job, &file, in, out);
        lock.lock();
        if (unpacked)
            m_done.emplace(job.target, std::move(file));
    }
}

bool CPackageStream::Unpack(const Job& job, UnpackedFile* file, std::vector<char>& in, std::vector<char>& out)
{
    file->temporary = job.target + kTemporaryMark + "XXXXXX";
    // mkostemp replaces the six X in place, so file->temporary holds the real name from here on.
    const int fd = mkostemp(file->temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    z_stream zip{};
    const bool inflating = job.method == kDeflated;
    // Negative window bits mean bare deflate data without a zlib header, as zip entries hold it.
    bool good = !inflating || inflateInit2(&zip, -MAX_WBITS) == Z_OK;
    uint32_t crc = crc32(0, nullptr, 0);
    uint64_t written = 0;
    // Writes what came out of the entry, never more than its header announced.
    auto put = [&](const char* data, size_t n) {
        // The size is tested before writing: with 900 of 1000 bytes written, a piece of 200 fails
        // and none of it reaches the disk. Once good is false nothing more is written.
        good = good && written + n <= job.size && WriteAll(fd, data, n);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
        written += n;
    };
    int status = Z_OK;
    // m_stopped is looked at before each block, so the destructor need not wait for a large file
    // to be completed.
    for (int64_t at = job.dataStart; good && at < job.dataEnd && status != Z_STREAM_END && !m_stopped;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(in.size()), job.dataEnd - at));
        good = ReadAt(m_fd, in.data(), n, at);
        at += static_cast<int64_t>(n);
        if (!inflating) {
            put(in.data(), n);
            continue;
        }
        zip.next_in = reinterpret_cast<Bytef*>(in.data());
        zip.avail_in = static_cast<uInt>(n);
        do {  // until inflate leaves room in the output: it then wants more input, or has ended
            zip.next_out = reinterpret_cast<Bytef*>(out.data());
            zip.avail_out = static_cast<uInt>(out.size());
            status = inflate(&zip, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible, as when the last round filled
            // the output exactly and used up the input; the outer loop then brings more.
            good = good && (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR);
            put(out.data(), out.size() - zip.avail_out);
        } while (good && status != Z_STREAM_END && zip.avail_out == 0);
    }
    if (inflating)
        inflateEnd(&zip);
    // A deflated entry must also have reached its end mark, so data cut short fails. An empty
    // stored entry skips the loop and passes with size 0 and CRC 0.
    good = good && !m_stopped && (!inflating || status == Z_STREAM_END) && written == job.size && crc == job.crc;
    if (good)
        sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // the disk starts now; the commit waits for it
    // close comes first so that the descriptor is released after a failure too, and an error it
    // reports discards the file.
    good = close(fd) == 0 && good;
    if (!good) {
        unlink(file->temporary.c_str());
        return false;
    }
    file->crc = crc;
    file->size = job.size;
    return true;
}
