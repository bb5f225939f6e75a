// The base of every client of one encrypted connection: its handle, its log line and its release.
#include "LinkClient.h"

#include <cinttypes>

#include "foundation/base/Log.h"

namespace {

int64_t Pair64(int32_t low, int32_t high)
{
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(low)) |
                                (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32));
}

}  // namespace

void CLinkClient::SetConnection(IIndirConnect* connect)
{
    std::lock_guard<std::recursive_mutex> lock(m_link.Lock());
    m_link.Attach(connect);
    m_closing = false;
    m_closed = false;
}

IIndirConnect* CLinkClient::GetConnection()
{
    return m_link.IsAttached() ? &m_link : nullptr;
}

void CLinkClient::Release()
{
    {
        std::unique_lock<std::recursive_mutex> lock(m_link.Lock());
        if (m_closing) {
            m_released = true;  // the close being delivered may still use the client
            return;  // FinishLinkClose deletes it
        }
        if (!m_closed && m_link.IsAttached()) {
            m_released = true;
            m_inRelease = true;
            m_link.Close();
            m_inRelease = false;
            if (!m_closed)
                return;  // OnLinkClosed deletes the client
        }
    }
    delete this;
}

bool CLinkClient::OnLinkClosed(bool reconnect)
{
    if (reconnect)
        return false;
    std::unique_lock<std::recursive_mutex> lock(m_link.Lock());
    m_link.Detach();
    if (!m_released) {
        m_closing = true;  // OnClose goes on to tell its sink
        return false;
    }
    m_closed = true;
    if (m_inRelease)
        return true;  // Release deletes the client when its Close returns
    lock.unlock();
    delete this;
    return true;
}

void CLinkClient::FinishLinkClose()
{
    std::unique_lock<std::recursive_mutex> lock(m_link.Lock());
    if (!m_closing)
        return;  // a close with reconnection
    m_closing = false;
    m_closed = true;
    if (!m_released)
        return;
    lock.unlock();
    delete this;
}

void CLinkClient::LogMsgHeader(const char* name, int id, int length, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    LogFormat(LOG_DEBUG, "%s, pid = %d len = %d rfield1 = %" PRId64 " rfield2 = %" PRId64, name, id, length,
              Pair64(h1, h2), Pair64(h3, h4));
}
