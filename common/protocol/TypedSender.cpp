// The common step of every typed sender: encode one record into a buffer of its own and send it.
#include "TypedSender.h"

#include <cstring>

#include "foundation/base/Log.h"

bool CTypedSender::SendRawInt(int32_t id, int32_t value, int32_t h1, int32_t h2)
{
    IIndirConnect* link = GetSendLink();
    if (!link)
        return false;
    uint8_t buffer[sizeof value];
    std::memcpy(buffer, &value, sizeof value);
    return SendBody(link, id, buffer, sizeof buffer, h1, h2);
}

void CTypedSender::ReportTooLong() const
{
    if (m_failure == Failure::LogMemcpyError)
        Log(LOG_ERROR, "SendProtocol memcpy error");
}

bool CTypedSender::SendBody(IIndirConnect* link, int32_t id, const uint8_t* body, size_t length, int32_t h1, int32_t h2)
{
    if (m_debugText)
        Log(LOG_DEBUG, m_debugText);
    return link->SendMsg(id, body, int(length), h1, h2, 0, 0);
}
