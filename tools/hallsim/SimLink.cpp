// One connection of the test hall, in the server or the client role, with its reader thread.
#include "SimLink.h"

#include "foundation/base/WholeTransfer.h"
#include "tools/testkit/EventDeadline.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hallsim {

namespace {

// Runs one end of a TCP connection: a reader thread passes received bytes through the frame
// parser, decrypts each frame, records it as the options allow, takes the role's handshake step
// and then calls the handler registered for its id. Other threads send frames and wait on
// m_changed for the record or a flag. In the handshake the client sends 1, the server answers 1,
// the client sends 2, and the server answers 3 with the new key.
constexpr char kPolicyRequest[] = "<policy-file-request/>";

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

SimLink::SimLink(int socket, Role role, const SimKeys& keys, const LinkOptions& options,
                 std::map<int, FrameHandler> handlers, CloseHandler onClosed)
    : m_socket(socket), m_role(role), m_options(options), m_handlers(std::move(handlers)),
      m_onClosed(std::move(onClosed)), m_cipher(keys)
{
    // Without this, small writes could be held back and merged, and the chunks of SendRaw might
    // not leave separately.
    int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // Started last, because ReadLoop uses the other members at once.
    m_reader = std::thread(&SimLink::ReadLoop, this);
}

SimLink::~SimLink()
{
    // The reader must have ended before the descriptor is closed, or it could poll a number
    // already reused by another socket.
    Halt();
    close(m_socket);
}

void SimLink::Halt()
{
    // The reader checks this flag after each poll of at most 20 ms, so the join also waits for a
    // handler still running. A handler must not call Halt, as the reader thread would then join
    // itself.
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
}

std::unique_ptr<SimLink> SimLink::Connect(int port, const SimKeys& keys, const LinkOptions& options,
                                          std::map<int, FrameHandler> handlers)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return nullptr;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        // No link owns the socket yet, so it is closed here; after construction the destructor
        // does it.
        close(s);
        return nullptr;
    }
    return std::make_unique<SimLink>(s, Role::Client, keys, options, std::move(handlers));
}

bool SimLink::SendPolicyRequest()
{
    {
        // The flag is set before the request leaves, so that even an immediate reply is taken as
        // raw text and not fed to the frame parser.
        std::lock_guard<std::mutex> lock(m_lock);
        m_awaitPolicy = true;
    }
    return SendRaw(kPolicyRequest, sizeof(kPolicyRequest));  // the zero byte included
}

bool SimLink::WaitPolicyReply(int timeoutMs, std::string* reply)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!WaitOn(m_changed, lock, timeoutMs, [&] { return m_policyDone; }))
        return false;
    *reply = m_policy;
    return true;
}

bool SimLink::StartHandshake()
{
    int32_t version = m_options.version;
    return SendFrame(1, &version, 4);
}

bool SimLink::SendHeartbeat()
{
    uint8_t value[2] = {0xB4, 0x00};
    return SendFrame(4, value, 2);
}

// The predicate runs with m_lock held, so it may read m_frames directly but must not call Frames
// or CountOf, which take the same non-recursive lock.
template <typename Pred> bool SimLink::WaitFor(int timeoutMs, Pred pred)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return WaitOn(m_changed, lock, timeoutMs, pred);
}

bool SimLink::WaitKeyDone(int timeoutMs)
{
    return WaitFor(timeoutMs, [&] { return m_keyDone.load(); });
}

int SimLink::KeyLength()
{
    std::lock_guard<std::mutex> lock(m_cipherLock);
    return m_cipher.KeyLength();
}

std::vector<uint8_t> SimLink::EncodeFrame(int id, const void* body, int length, int32_t h1, int32_t h2, int32_t h3,
                                          int32_t h4, int announcedLength)
{
    std::vector<uint8_t> encrypted;
    {
        // The frame is bound to the key in use now; one kept back across a key change still
        // arrives under the old key.
        std::lock_guard<std::mutex> lock(m_cipherLock);
        encrypted = m_cipher.Encrypt(static_cast<const uint8_t*>(body), length);
    }
    return BuildFrame(id, encrypted, h1, h2, h3, h4, announcedLength < 0 ? length : announcedLength);
}

bool SimLink::SendFrame(int id, const void* body, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    std::vector<uint8_t> frame = EncodeFrame(id, body, length, h1, h2, h3, h4);
    return SendRaw(frame.data(), frame.size());
}

bool SimLink::SendRaw(const void* bytes, size_t length, size_t chunk, int pauseMs)
{
    // Held through the pauses too, so that no other thread's frame lands between two chunks.
    std::lock_guard<std::mutex> lock(m_writeLock);
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (chunk == 0)
        return WriteAll(p, length);
    // With 10 bytes and chunk 4 the writes are 4, 4 and 2 bytes, with a pause before the second
    // and the third.
    for (size_t done = 0; done < length; done += chunk) {
        if (done > 0 && pauseMs > 0)
            SleepMs(pauseMs);
        if (!WriteAll(p + done, std::min(chunk, length - done)))
            return false;
    }
    return true;
}

bool SimLink::WriteAll(const uint8_t* bytes, size_t length)
{
    return SendAll(m_socket, bytes, length);
}

std::vector<Frame> SimLink::Frames()
{
    // The caller gets a copy, which stays valid while the reader adds frames.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
}

int SimLink::CountOf(int id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    int count = 0;
    for (const Frame& frame : m_frames)
        count += frame.id == id;
    return count;
}

bool SimLink::WaitCount(int id, int count, int timeoutMs)
{
    return WaitFor(timeoutMs, [&] {
        int seen = 0;
        for (const Frame& frame : m_frames)
            seen += frame.id == id;
        return seen >= count;
    });
}

bool SimLink::WaitFrame(int id, int timeoutMs, Frame* frame, int index)
{
    const Frame* found = nullptr;
    std::unique_lock<std::mutex> lock(m_lock);
    bool ok = WaitOn(m_changed, lock, timeoutMs, [&] {
        int seen = 0;
        for (const Frame& f : m_frames) {
            // Only frames of this id advance seen. With index 1 the first match compares 0 and
            // moves on, and the second compares 1 and is taken.
            if (f.id == id && seen++ == index) {
                found = &f;
                return true;
            }
        }
        return false;
    });
    // found points into m_frames, which may reallocate when the reader adds a frame, so the copy
    // is made under the lock.
    if (ok && frame)
        *frame = *found;
    return ok;
}

void SimLink::Drop()
{
    // The descriptor stays open for the reader, whose recv then returns 0; the close handler
    // therefore runs after a local Drop as well.
    shutdown(m_socket, SHUT_RDWR);
}

bool SimLink::WaitClosed(int timeoutMs)
{
    return WaitFor(timeoutMs, [&] { return m_closed.load(); });
}

void SimLink::ReadLoop()
{
    uint8_t buffer[8192];
    while (!m_stop) {
        pollfd p{m_socket, POLLIN, 0};
        int ready = poll(&p, 1, 20);
        if (ready <= 0)
            continue;
        ssize_t n = recv(m_socket, buffer, sizeof(buffer), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero is an orderly close by the peer; a negative result here is an error that ends the
        // link.
        if (n <= 0)
            break;
        OnBytes(buffer, static_cast<size_t>(n));
    }
    {
        // Changed under the lock so that a waiter between its check and its sleep cannot miss the
        // notification. A halted link is marked closed too.
        std::lock_guard<std::mutex> lock(m_lock);
        m_closed = true;
        m_changed.notify_all();
    }
    if (!m_stop && m_onClosed)
        m_onClosed(*this);
}

void SimLink::OnBytes(const uint8_t* bytes, size_t length)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The policy answer is raw text up to and including its zero byte.
        while (m_awaitPolicy && length > 0) {
            // The reply may arrive over several reads, so m_policy keeps what came so far. Bytes
            // behind the zero in the same read stay in the buffer and go to the parser.
            char c = static_cast<char>(*bytes++);
            --length;
            if (c == '\0') {
                m_awaitPolicy = false;
                m_policyDone = true;
                m_changed.notify_all();
            } else {
                m_policy.push_back(c);
            }
        }
    }
    m_parser.Feed(bytes, length);
    Frame frame;
    // TCP keeps no frame borders: one read may bring several frames or only part of one.
    while (m_parser.Next(&frame))
        OnFrame(frame);
}

void SimLink::OnFrame(Frame& frame)
{
    {
        // Decryption comes before the handshake step, so the key answer is read under the old key
        // and only later frames under the new one.
        std::lock_guard<std::mutex> lock(m_cipherLock);
        frame.body = m_cipher.Decrypt(frame.body.data(), frame.length);
    }
    // With recordFrames off, WaitFrame for an id above 4 can only time out.
    if (m_options.recordFrames || frame.id <= 4) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_frames.push_back(frame);
        m_changed.notify_all();
    }
    // Runs before the handler, so a client's handler for frame 3 already sends under an accepted
    // new key.
    if (m_options.answerHandshake) {
        if (m_role == Role::Server)
            ServerHandshake(frame);
        else
            ClientHandshake(frame);
    }
    auto handler = m_handlers.find(frame.id);
    if (handler != m_handlers.end())
        handler->second(*this, frame);
}

void SimLink::ServerHandshake(const Frame& frame)
{
    if (frame.id == 1) {
        int32_t version = m_options.version;
        SendFrame(1, &version, 4);
    } else if (frame.id == 2 && m_options.keyLength != 0) {
        int length = m_options.keyLength;
        // keyLength 32 with keyBytes -1 gives a 33-byte body; with keyBytes 10 the body has 11
        // bytes but still announces 32.
        int bytes = m_options.keyBytes < 0 ? length : m_options.keyBytes;
        std::vector<uint8_t> body(1 + static_cast<size_t>(bytes));
        body[0] = static_cast<uint8_t>(length);
        RAND_bytes(body.data() + 1, bytes);
        std::vector<uint8_t> wire;
        {
            // The answer goes out under the default key; the new key holds from the next frame.
            std::lock_guard<std::mutex> lock(m_cipherLock);
            m_cipher.Reset();
            wire = BuildFrame(3, m_cipher.Encrypt(body.data(), static_cast<int>(body.size())), 0, 0, 0, 0,
                              static_cast<int>(body.size()));
            // SetKey reads length bytes, so a truncated key is not installed. It also refuses
            // sizes such as 20, which leaves the default key in use.
            if (bytes >= length)
                m_cipher.SetKey(body.data() + 1, length);
        }
        SendRaw(wire.data(), wire.size());
        std::lock_guard<std::mutex> lock(m_lock);
        // Set even when the key was cut short or refused: on the server it means that the answer
        // was handed to SendRaw.
        m_keyDone = true;
        m_changed.notify_all();
    }
}

void SimLink::ClientHandshake(const Frame& frame)
{
    if (frame.id == 1) {
        SendFrame(2, nullptr, 0);
    } else if (frame.id == 3 && !frame.body.empty()) {
        int length = frame.body[0];
        // A length of 32 needs 33 body bytes. A bad record leaves the key and m_keyDone as they
        // were, so WaitKeyDone times out.
        if (length > 32 || frame.body.size() < 1 + static_cast<size_t>(length))
            return;
        {
            std::lock_guard<std::mutex> lock(m_cipherLock);
            // A length such as 20 is refused and the old key stays, yet m_keyDone is still set
            // below.
            m_cipher.SetKey(frame.body.data() + 1, length);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_keyDone = true;
        m_changed.notify_all();
    }
}

}  // namespace hallsim
