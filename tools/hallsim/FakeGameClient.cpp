// A stand-in for the game client on the lobby's local link: the client role of the test hall.
#include "FakeGameClient.h"

#include "common/protocol/GameMsgId.h"

#include <cstring>

namespace hallsim {

// Plays the game client's end of a link by passing each call on to one SimLink that Connect
// creates; before that, sends and waits return false and the count is 0. Connect succeeds only
// when the link exists, its handshake starts and the keys are done within timeoutMs.
bool FakeGameClient::Connect(int port, int timeoutMs)
{
    m_link = SimLink::Connect(port, m_keys);
    return m_link && m_link->StartHandshake() && m_link->WaitKeyDone(timeoutMs);
}

bool FakeGameClient::Announce(int32_t matchid)
{
    uint8_t body[4];
    // Copies the id in the host's byte order, unlike BodyWriter's callers, who never handle raw
    // bytes.
    std::memcpy(body, &matchid, sizeof body);
    return m_link && m_link->SendFrame(GameMsgId::ShellReady, body, sizeof body);
}

bool FakeGameClient::Send(int id, const std::vector<uint8_t>& body, int32_t h1, int32_t h2, int32_t h3, int32_t h4)
{
    return m_link && m_link->SendFrame(id, body.data(), static_cast<int>(body.size()), h1, h2, h3, h4);
}

bool FakeGameClient::WaitFor(int id, int timeoutMs, Frame* frame, int index)
{
    return m_link && m_link->WaitFrame(id, timeoutMs, frame, index);
}

int FakeGameClient::CountOf(int id)
{
    return m_link ? m_link->CountOf(id) : 0;
}

void FakeGameClient::Drop()
{
    if (m_link)
        m_link->Drop();
}

}  // namespace hallsim
