// One server of the test hall (lobby, coin, match or game) with scripted replies per message id.
#include "HallRole.h"

#include "common/protocol/CoinMsgId.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/LobbyMsgId.h"

namespace hallsim {

namespace {

// Answers the frames of one server's links from a table of scripts keyed by message id, and
// records relay requests apart from it. UseDefaultScripts fills the table for the server's kind,
// and Start turns the ids it then holds into handlers, so an id first scripted after Start gets no
// handler there. An arriving frame goes to OnFrame, which sends the script's replies on the same
// link, or to OnRelay. m_lock guards the scripts, the relay list and the relay reason, which
// callers and handlers share.
constexpr int kRelayId = GameMsgId::Relay;

std::vector<SimReply> One(int id, const BodyWriter& body)
{
    return {SimReply{id, body.Data()}};
}

// 25040 type 11 (online-count refresh) → 25150 {online 100, further 0, matchid}.
std::vector<SimReply> LobbyRefresh(const Frame& request)
{
    BodyReader in(request.body);
    in.I32();  // areaid
    in.I32();  // numberid
    in.Text();
    in.Text();
    const int32_t type = in.I32();
    const int32_t value = in.I32();
    // The fields ahead of the type are read only to reach it, and a body that does not read
    // cleanly gets no reply, just like another type.
    if (!in.Ok() || type != 11)
        return {};
    return One(LobbyMsgId::OnlineCount, BodyWriter().I32(100).I32(0).I32(value));
}

// 28201 → the account with zero coins; 28207 → an empty bag; 28103 → one empty shop batch.
std::vector<SimReply> CoinAccount(const Frame& request)
{
    BodyReader in(request.body);
    const int32_t numberid = in.I32();
    const int32_t areaid = in.I32();
    BodyWriter out;
    out.I32(numberid).I32(areaid).Text("");
    for (int i = 0; i < 12; ++i)
        out.I32(0);
    return One(CoinMsgId::Account, out);
}

std::vector<SimReply> MatchRequest(const Frame& request)
{
    BodyReader in(request.body);
    in.I32();
    const int32_t requested = in.I32();
    // The reply goes out under the id asked for, with a 16-bit zero as its whole body; a request
    // for another id stays unanswered.
    if (requested != GameMsgId::MyMatchList && requested != GameMsgId::MatchStatusList)
        return {};
    return One(requested, BodyWriter().I16(0));
}

std::vector<SimReply> MatchSignUp(const Frame& request)
{
    BodyReader in(request.body);
    const int32_t matchid = in.I32();
    const int32_t flag = in.I32();
    // Each sign-up is accepted with reason 0, and the matchid and flag come back as ext1 and ext2.
    return {SimReply{GameMsgId::Result, ResultBody(GameMsgId::SignUp, 0, matchid, flag)}};
}

std::vector<SimReply> GameRequest(const Frame& request)
{
    BodyReader in(request.body);
    const int32_t matchid = in.I32();
    const int32_t requested = in.I32();
    if (requested == GameMsgId::TableList)
        return One(GameMsgId::TableList, BodyWriter().I32(matchid).I32(0).I32(0).I32(0));
    if (requested == GameMsgId::PlayerList)
        return One(GameMsgId::PlayerList, BodyWriter().I32(matchid).I32(1).I32(1).I32(0));
    return {};
}

std::vector<SimReply> EnterRoomAccepted(const Frame&)
{
    return {SimReply{GameMsgId::Result, ResultBody(GameMsgId::EnterRoom, 0)}};
}

}  // namespace

std::vector<uint8_t> ResultBody(int32_t pid, int32_t reason, int32_t ext1, int32_t ext2, int32_t ext3, int32_t ext4,
                                int32_t ext5, const std::string& extstr)
{
    return BodyWriter().I32(pid).I32(reason).I32(ext1).I32(ext2).I32(ext3).I32(ext4).I32(ext5).Text(extstr).Data();
}

HallRole::HallRole(HallKind kind, const SimKeys& keys) : m_kind(kind), m_hall(keys) {}

// The handlers capture this, so the hall is stopped before the members they use are destroyed.
HallRole::~HallRole()
{
    Stop();
}

// Replaces a script already set for the same id, so a test's own scripts belong after this call.
void HallRole::UseDefaultScripts()
{
    switch (m_kind) {
    case HallKind::Lobby:
        Script(LobbyMsgId::LobbyRequest, LobbyRefresh);
        break;
    case HallKind::Coin:
        Script(CoinMsgId::Account, CoinAccount);
        Script(CoinMsgId::Bag, [](const Frame&) { return One(CoinMsgId::Bag, BodyWriter().I32(0).I32(0).I32(0)); });
        Script(CoinMsgId::ShopListRequest,
               [](const Frame&) { return One(CoinMsgId::ShopList, BodyWriter().I32(1).I32(1).I32(0)); });
        break;
    case HallKind::Match:
        Script(GameMsgId::EnterRoom, EnterRoomAccepted);
        Script(GameMsgId::Request, MatchRequest);
        Script(GameMsgId::SignUp, MatchSignUp);
        break;
    case HallKind::Game:
        Script(GameMsgId::EnterRoom, EnterRoomAccepted);
        Script(GameMsgId::Request, GameRequest);
        break;
    }
}

// An id that had an entry when Start ran can be given a new script at any time; it applies from
// the next frame OnFrame looks up.
void HallRole::Script(int id, ReplyScript script)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_scripts[id] = std::move(script);
}

void HallRole::Silence(int id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The empty entry stays in the table rather than being erased, so Start still installs a
    // handler for the id and a later Script can make it answer again.
    m_scripts[id] = nullptr;
}

void HallRole::SetRelayReason(int32_t reason)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_relayReason = reason;
}

bool HallRole::Start(int port)
{
    std::vector<int> ids;
    {
        // The ids are copied out so that m_lock is not held during the calls into m_hall.
        std::lock_guard<std::mutex> lock(m_lock);
        for (const auto& entry : m_scripts)
            ids.push_back(entry.first);
    }
    for (int id : ids)
        m_hall.SetHandler(id, [this](SimLink& link, const Frame& frame) { OnFrame(link, frame); });
    m_hall.SetHandler(kRelayId, [this](SimLink& link, const Frame& frame) { OnRelay(link, frame); });
    return m_hall.Start(port);
}

void HallRole::Stop()
{
    m_hall.Stop();
}

SimLink* HallRole::Latest()
{
    const int count = m_hall.LinkCount();
    // Links are indexed from 0, so with three links this asks for index 2, with no time to wait.
    return count > 0 ? m_hall.WaitLink(count - 1, 0) : nullptr;
}

bool HallRole::Push(int id, const std::vector<uint8_t>& body, int32_t h1, int32_t h2)
{
    SimLink* link = Latest();
    return link && link->SendFrame(id, body.data(), static_cast<int>(body.size()), h1, h2);
}

bool HallRole::WaitFor(int id, int timeoutMs, Frame* frame, int index)
{
    SimLink* link = Latest();
    // With no link yet, this waits for the first one, and the frame then gets the full timeout
    // again, so a call can take about twice timeoutMs.
    if (!link)
        link = m_hall.WaitLink(0, timeoutMs);
    return link && link->WaitFrame(id, timeoutMs, frame, index);
}

std::vector<RelayRequest> HallRole::Relays()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_relays;
}

void HallRole::OnFrame(SimLink& link, const Frame& frame)
{
    ReplyScript script;
    {
        // The script is copied under the lock and run after its release, so it may itself call
        // Script, Silence or Relays without locking m_lock twice.
        std::lock_guard<std::mutex> lock(m_lock);
        auto entry = m_scripts.find(frame.id);
        if (entry != m_scripts.end())
            script = entry->second;
    }
    if (!script)
        return;
    for (const SimReply& reply : script(frame))
        link.SendFrame(reply.id, reply.body.data(), static_cast<int>(reply.body.size()), reply.h1, reply.h2);
}

void HallRole::OnRelay(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    RelayRequest relay;
    relay.address = in.Text();
    relay.port = in.U16();
    relay.value1 = in.I32();
    relay.value2 = in.I32();
    int32_t reason = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The request is recorded before the result is sent, so a test that has seen the result
        // finds it in Relays, even when the reason is a refusal.
        m_relays.push_back(relay);
        reason = m_relayReason;
    }
    std::vector<uint8_t> result = ResultBody(kRelayId, reason);
    link.SendFrame(6, result.data(), static_cast<int>(result.size()));
}

}  // namespace hallsim
