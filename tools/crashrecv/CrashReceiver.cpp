// The development crash-report server: takes the reports the programs' crash senders post.
#include "CrashReceiver.h"

#include "MultipartForm.h"
#include "foundation/base/WholeTransfer.h"
#include "tools/testkit/EventDeadline.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>

namespace crashrecv {

namespace {

// ReadHead compares this with what it has read before each further read, so a head can pass it by
// up to one 4096-byte read.
constexpr size_t kMaxHead = 16 * 1024;
// Limits each single recv or send, not the whole request. Clients are served one after another, so
// a silent one holds up those behind it, and Stop, for this long.
constexpr int kSocketSeconds = 10;
constexpr size_t kMaxNameBytes = 200;

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // from 0x80 up would be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SendText(int socket, const std::string& bytes)
{
    return SendAll(socket, bytes.data(), bytes.size());
}

// The reason serves as both status phrase and body. A failed send is ignored, as AcceptLoop closes
// the connection next either way.
void Answer(int socket, int status, const char* reason)
{
    const std::string body = std::string(reason) + "\n";
    SendText(socket,
             "HTTP/1.1 " + std::to_string(status) + " " + reason +
                 "\r\nContent-Type: text/plain\r\n"
                 "Content-Length: " +
                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

// Reads until the blank line that ends the head; what came after it stays in *rest.
bool ReadHead(int socket, std::string* head, std::string* rest)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        // The search covers all bytes so far, so a blank line split between two reads is still
        // found.
        const size_t end = bytes.find("\r\n\r\n");
        // The head keeps its last line's CRLF, and body bytes read along with it go to *rest:
        // "A\r\nB: 1\r\n\r\nxy" gives "A\r\nB: 1\r\n" and "xy".
        if (end != std::string::npos) {
            *head = bytes.substr(0, end + 2);
            *rest = bytes.substr(end + 4);
            return true;
        }
        if (bytes.size() > kMaxHead)
            return false;
        const ssize_t n = recv(socket, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the client closed its side; a negative result includes the receive timeout
        // that AcceptLoop set.
        if (n <= 0)
            return false;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

// The value of a header line (name without the colon, in lower case); empty when absent.
std::string HeaderValue(const std::string& head, const std::string& name)
{
    // Starting at the first CRLF skips the request line. The first matching header wins, and a
    // header with an empty value looks the same as an absent one.
    for (size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size();) {
        const size_t end = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && Lower(line.substr(0, colon)) == name) {
            size_t from = colon + 1;
            while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
                ++from;
            return line.substr(from);
        }
        at = end;
    }
    return {};
}

// A file name with any folder part taken off; empty when nothing fit to write remains.
std::string SafeFileName(const std::string& sent)
{
    // Both separators count, so "x/a.dmp" and "x\a.dmp" each give "a.dmp", while a name ending in
    // a separator comes out empty and is refused.
    const size_t slash = sent.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? sent : sent.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes)
        return {};
    // As unsigned char, bytes from 0x80 up pass, so UTF-8 names are kept; signed ones would be
    // negative and fail the first test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return {};
    return name;
}

// The report's folder name: letters, digits, '.', '-' and '_' of what was sent.
std::string SafeReportName(const std::string& sent)
{
    // Leading dots are dropped, so the result is neither hidden nor "..": "../a b" becomes "ab".
    std::string name;
    for (unsigned char c : sent)
        if (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && !name.empty()))
            name.push_back(static_cast<char>(c));
    name.resize(std::min<size_t>(name.size(), 64));
    return name.empty() ? std::string("report") : name;
}

bool WriteNewFile(const std::string& path, const std::string& data)
{
    // O_EXCL makes an existing file a failure instead of overwriting it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, data.data(), data.size());
    // close comes first so that the descriptor is released even after a failed write; its own
    // result counts because some file systems report write errors only then.
    return close(fd) == 0 && written;
}

}  // namespace

CrashReceiver::~CrashReceiver()
{
    // The thread uses this object's members and must be joined before they go; destroying a
    // joinable std::thread ends the program.
    Stop();
}

bool CrashReceiver::Start(const CrashReceiverOptions& options, std::string* error)
{
    m_options = options;
    std::error_code made;
    std::filesystem::create_directories(m_options.dataFolder, made);
    // The outcome is tested, not the creation, so a folder that already exists is fine.
    if (!std::filesystem::is_directory(m_options.dataFolder, made)) {
        *error = "cannot make the folder " + m_options.dataFolder;
        return false;
    }
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(options.port));
    socklen_t length = sizeof(address);
    // With port 0 the system picks a free port, and getsockname puts the real one into address for
    // m_port.
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " + std::strerror(errno);
        if (m_listener >= 0)
            close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CrashReceiver::Stop()
{
    if (m_listener < 0)
        return;
    // Set before the shutdown, so a loop busy with a client sees it when it returns for the next
    // one.
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);  // wakes the accept
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join: the loop still uses the descriptor until then, and a freed
    // number could be given to another file.
    close(m_listener);
    m_listener = -1;
}

std::string CrashReceiver::Address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/crashrpt.php";
}

std::vector<std::string> CrashReceiver::Reports() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_reports;
}

bool CrashReceiver::WaitReports(size_t count, int ms) const
{
    // The count is the total listed so far, not new arrivals: to wait for a second report, pass 2.
    std::unique_lock<std::mutex> lock(m_lock);
    return WaitOn(m_reported, lock, ms, [&] { return m_reports.size() >= count; });
}

void CrashReceiver::AcceptLoop()
{
    while (!m_stopping) {
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // These two concern a single attempt; other errors, including the one Stop's shutdown
            // causes, end the thread.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        timeval limit{kSocketSeconds, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        Serve(client);
        close(client);
    }
}

// Checks the request line and headers before reading the body, so a refused request costs no large
// read. The caller closes the socket on every path.
void CrashReceiver::Serve(int socket)
{
    std::string head, body;
    if (!ReadHead(socket, &head, &body))
        return Answer(socket, 400, "Bad Request");
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    const size_t space = requestLine.find(' ');
    const std::string method = requestLine.substr(0, space);
    // For "POST /crashrpt.php?a=1 HTTP/1.1", space is 4 and targetEnd 22, giving 17 characters,
    // cut to "/crashrpt.php" at the query. Without a second space the target runs to the end of
    // the line.
    const size_t targetEnd = space == std::string::npos ? space : requestLine.find(' ', space + 1);
    std::string target = space == std::string::npos ? "" : requestLine.substr(space + 1, targetEnd - space - 1);
    target = target.substr(0, target.find('?'));
    if (target != "/crashrpt.php")
        return Answer(socket, 404, "Not Found");
    if (method != "POST")
        return Answer(socket, 405, "Method Not Allowed");
    const std::string lengthText = HeaderValue(head, "content-length");
    if (lengthText.empty() || lengthText.find_first_not_of("0123456789") != std::string::npos ||
        !HeaderValue(head, "transfer-encoding").empty())
        return Answer(socket, 411, "Length Required");
    // At most nine digits always fit an unsigned long, so stoul cannot throw; the digits-only test
    // above rules out its other exception.
    if (lengthText.size() > 9 || std::stoul(lengthText) > kMaxBody)
        return Answer(socket, 413, "Payload Too Large");
    const size_t length = std::stoul(lengthText);
    // Such a sender holds the body back until this interim reply, so it must go out before the
    // loop below waits for data.
    if (Lower(HeaderValue(head, "expect")) == "100-continue" && !SendText(socket, "HTTP/1.1 100 Continue\r\n\r\n"))
        return;
    char buffer[64 * 1024];
    // body already holds what ReadHead read past the head, so only the remainder is fetched.
    while (body.size() < length) {
        const ssize_t n = recv(socket, buffer, std::min(sizeof(buffer), length - body.size()), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // the sender went away or stalled: nothing is kept
        body.append(buffer, static_cast<size_t>(n));
    }
    // Cuts off bytes beyond the stated length that arrived along with the head.
    body.resize(length);
    int status = 200;
    const std::string folder = Store(HeaderValue(head, "content-type"), body, &status);
    if (folder.empty())
        return Answer(socket, status, status == 500 ? "Internal Server Error" : "Bad Request");
    // Runs on the receiver's thread, without the lock and before the report is listed, so once
    // WaitReports counts a report its callback has finished.
    if (m_options.onReport)
        m_options.onReport(folder);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_reports.push_back(folder);
    }
    m_reported.notify_all();
    // Sent after listing, so a client that gets the 200 finds its report in Reports.
    Answer(socket, 200, "OK");
}

// An empty result means failure, with *status 400 for an unusable form and 500 for a disk error.
// On success *status also stays 500, so it means something only when the result is empty.
std::string CrashReceiver::Store(const std::string& contentType, const std::string& body, int* status)
{
    namespace fs = std::filesystem;
    std::vector<FormPart> parts;
    *status = 400;
    if (!ParseMultipartForm(FormBoundary(contentType), body, &parts))
        return {};
    std::string name = "report";
    // Points into parts, which must not change while these are in use.
    std::vector<const FormPart*> files;
    // Catches names that become equal once shortened: of "a/x.dmp" and "b/x.dmp" the first is
    // kept. A second "x.dmp" would make WriteNewFile fail and lose the whole report.
    std::set<std::string> names;
    for (const FormPart& part : parts) {
        if (part.name == "report" && !part.hasFilename)
            name = SafeReportName(part.data);
        else if (part.name == "file" && part.hasFilename && !SafeFileName(part.filename).empty() &&
                 names.insert(SafeFileName(part.filename)).second)
            files.push_back(&part);
    }
    if (files.empty())
        return {};
    *status = 500;
    std::string folder;
    // mkdir both tests and claims a name, trying "crash", "crash-2" and so on up to "crash-999".
    // Only an existing name leads to the next try.
    for (int n = 1; n < 1000 && folder.empty(); ++n) {
        const std::string candidate = m_options.dataFolder + "/" + name + (n == 1 ? "" : "-" + std::to_string(n));
        if (mkdir(candidate.c_str(), 0700) == 0)
            folder = candidate;
        else if (errno != EEXIST)
            return {};
    }
    if (folder.empty())
        return {};
    // All or nothing: one failed file removes the folder, so no partial report stays behind.
    for (const FormPart* file : files)
        if (!WriteNewFile(folder + "/" + SafeFileName(file->filename), file->data)) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            return {};
        }
    return folder;
}

}  // namespace crashrecv
