// The development hall's game-server services of the room's service dialogs: profiles, the flower exchange and the
// game-master commands.
#include "RoomDialogServices.h"

#include "RoomServices.h"

#include "DevRecords.h"
#include "common/protocol/GameMsgId.h"
#include "common/protocol/ResultCode.h"
#include "tools/hallsim/HallRole.h"
#include "tools/hallsim/RoomRole.h"

#include <ctime>

namespace devhall {

namespace {

using hallsim::BodyReader;
using hallsim::BodyWriter;
using hallsim::Frame;
using hallsim::SimLink;

// Three handlers on the game server's hall answer signature queries, flower trades and game-master
// commands. Each decodes its whole frame first, drops it without an answer if it was too short,
// and learns who is asking from Sender, which goes back to the link's entry frame. Accounts are
// worked on as local copies, and a change counts once it is handed to Update. The command log and
// the two switch maps are shared between the links' threads, so m_lock covers them, in short
// blocks that end before a reply is sent.
constexpr int kResult = GameMsgId::Result, kPlayerValue = GameMsgId::PlayerValue, kEnter = GameMsgId::EnterRoom,
              kSignature = GameMsgId::Signature, kFlowers = GameMsgId::FlowerExchange,
              kGmCommand = GameMsgId::GmCommand, kLoginList = GameMsgId::GmLoginRecords,
              kMoneyList = GameMsgId::GmMoneyRecords, kOnline = GameMsgId::GmOnlineList,
              kPlayerData = GameMsgId::GmPlayerData;
constexpr int32_t kGameMasterLevel = 8;
constexpr int32_t kNoSuchPlayer = ResultCode::NoSuchPlayer;
constexpr int32_t kTooFewFlowers = ResultCode::NotEnoughCoins;
constexpr int32_t kBadExchange = ResultCode::BadPlayerState;
constexpr uint32_t kLoopback = 0x7F000001;

void SendRoomFrame(SimLink& link, int id, const std::vector<uint8_t>& body)
{
    link.SendFrame(id, body.data(), static_cast<int>(body.size()));
}

void SendRoomFrame(SimLink& link, int id, const BodyWriter& body)
{
    SendRoomFrame(link, id, body.Data());
}

// A result (message 6) of the request id.
void SendRoomResult(SimLink& link, int32_t pid, int32_t reason)
{
    SendRoomFrame(link, kResult, hallsim::ResultBody(pid, reason));
}

std::string Signature(const Account& account)
{
    return Gbk(reinterpret_cast<const char*>(u8"我是")) + Gbk(account.nickname) +
        Gbk(reinterpret_cast<const char*>(u8"，欢迎来一起下棋！"));
}

// The eight values and the text of a command record.
struct GmCommand {
    // As used here: 0 the code, 1 the result, 2 the target's numberid, 3 its area id, 5 a switch's
    // value.
    int32_t values[8] = {};
    std::string text;
};

// Takes the command by value, so writing the result leaves the caller's record alone and one
// command can be answered twice, as code 31 does. The other seven values go back as they stand;
// the text is the answer's own, not the command's.
void Answer(SimLink& link, GmCommand command, int32_t result, const std::string& text = "")
{
    command.values[1] = result;
    BodyWriter out;
    for (int32_t value : command.values)
        out.I32(value);
    out.Text(text);
    SendRoomFrame(link, kGmCommand, out);
}

}  // namespace

// The handlers capture this, so the object has to outlive the hall's delivery of frames.
RoomDialogServices::RoomDialogServices(hallsim::HallSim& game, AccountBook& accounts)
    : m_game(game), m_accounts(accounts)
{
    game.SetHandler(kSignature, [this](SimLink& link, const Frame& frame) { OnSignature(link, frame); });
    game.SetHandler(kFlowers, [this](SimLink& link, const Frame& frame) { OnFlowers(link, frame); });
    game.SetHandler(kGmCommand, [this](SimLink& link, const Frame& frame) { OnGmCommand(link, frame); });
}

std::vector<std::pair<int32_t, int32_t>> RoomDialogServices::GmCommands()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_gmCommands;
}

// Asks for the entry frame with a wait of 0, so a handler is not held up on a link that never
// entered. The digest is checked at each call against the account as the book has it now, and the
// account returned is a copy.
std::optional<Account> RoomDialogServices::Sender(SimLink& link, int32_t* areaid)
{
    Frame entry;
    if (!link.WaitFrame(kEnter, 0, &entry))
        return std::nullopt;
    BodyReader in(entry.body);
    in.I32();  // matchid
    const int32_t numberid = in.I32();
    const int32_t area = in.I32();
    const std::string digest = in.Text();
    // Ok covers all four reads, so a cut-off entry never leads to a lookup.
    std::optional<Account> account = in.Ok() ? m_accounts.FindById(numberid) : std::nullopt;
    if (!account || !AccountBook::Unseals(*account, digest))
        return std::nullopt;
    if (areaid)
        *areaid = area;
    return account;
}

// Closed links and links without a good entry are left out. The list goes by link, not by player:
// one with two open links appears twice.
std::vector<std::pair<int32_t, int32_t>> RoomDialogServices::Present()
{
    std::vector<std::pair<int32_t, int32_t>> present;
    for (int i = 0, count = m_game.LinkCount(); i < count; ++i) {
        SimLink* link = m_game.WaitLink(i, 0);
        int32_t areaid = 0;
        if (!link || link->IsClosed())
            continue;
        if (const std::optional<Account> account = Sender(*link, &areaid))
            present.emplace_back(account->numberid, areaid);
    }
    return present;
}

// The room's settings: no entries, the exchange offer as its text.
void RoomDialogServices::OnSignature(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    const int32_t query = in.I32();
    // A malformed query, or one from a link that has not entered, gets silence; only an unknown
    // player gets a result. The sender may ask about any player, not just itself.
    if (!in.Ok() || query != 1 || !Sender(link))
        return;
    const std::optional<Account> account = m_accounts.FindById(numberid);
    if (!account)
        return SendRoomResult(link, kSignature, kNoSuchPlayer);
    SendRoomFrame(link, kSignature, BodyWriter().I32(areaid).I32(numberid).I32(1).Text(Signature(*account)));
}

void RoomDialogServices::OnFlowers(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    const int32_t areaid = in.I32();
    const int32_t numberid = in.I32();
    // The two texts are read only to bring the reader to the kind behind them.
    in.Text();
    in.Text();
    const int32_t kind = in.I32();
    const int32_t used = in.I32();
    const int32_t offerKind = in.I32();
    std::optional<Account> account = Sender(link);
    if (!in.Ok() || kind != 5 || !account || account->numberid != numberid)
        return;
    const FlowerOffer* offer = nullptr;
    for (const FlowerOffer& candidate : FlowerOffers())
        if (candidate.kind == offerKind)
            offer = &candidate;
    // Zero and negative amounts must go first: a negative one would pass the balance check and add
    // flowers. The amount must also be whole units: at 10 flowers a unit, 20 passes and 25 is
    // refused.
    if (!offer || used <= 0 || used % offer->flowersPerUnit != 0)
        return SendRoomResult(link, kFlowers, kBadExchange);
    if (used > account->flowers)
        return SendRoomResult(link, kFlowers, kTooFewFlowers);
    account->flowers -= used;
    // The division is exact after the check above: 3 flowers at 1 a unit and 800 beans each add
    // 2400.
    if (offer->kind == 1)
        account->coin3 += used / offer->flowersPerUnit * offer->amountPerUnit;
    m_accounts.Update(*account);
    SendRoomFrame(link, kPlayerValue, PlayerValueBody(areaid, *account));
    SendRoomResult(link, kFlowers, 0);
}

void RoomDialogServices::OnGmCommand(SimLink& link, const Frame& frame)
{
    BodyReader in(frame.body);
    GmCommand command;
    for (int32_t& value : command.values)
        value = in.I32();
    command.text = in.Text();
    if (!in.Ok())
        return;
    const int32_t code = command.values[0];
    const std::optional<Account> master = Sender(link);
    if (!master || master->identity < kGameMasterLevel)
        return Answer(link, command, kNotGameMaster);
    {
        // Logged after the rank check but before the target is looked up, so a refused sender
        // leaves no entry while a command for an unknown player does.
        std::lock_guard<std::mutex> lock(m_lock);
        m_gmCommands.emplace_back(code, master->numberid);
    }
    // Needed for every code, even those that make no use of the target, such as 51.
    std::optional<Account> target = m_accounts.FindById(command.values[2]);
    if (!target)
        return Answer(link, command, kNoSuchPlayer);
    const int32_t areaid = command.values[3];
    switch (code) {
    // Two answers to one command: the address under 31, then the hardware address under 36. Both
    // are fixed texts, the same for any player.
    case 31:
        Answer(link, command, 0, "127.0.0.1");
        command.values[0] = 36;
        Answer(link, command, 0, "00-16-3E-00-00-01");
        return;
    case 32: {
        hallsim::RoomMember member;
        member.numberid = target->numberid;
        member.areaid = areaid;
        FillRoomMember(*target, &member);
        BodyWriter out;
        out.I32(0);
        hallsim::WriteRoomMember(out, member, 0);
        SendRoomFrame(link, kPlayerData, out);
        return;
    }
    // One made-up row, a session from ten minutes ago until now; the code and the row count go
    // ahead of it.
    case 33: {
        const int32_t now = static_cast<int32_t>(std::time(nullptr));
        SendRoomFrame(link, kLoginList,
                      BodyWriter()
                          .I32(33)
                          .I32(1)
                          .I32(now - 600)
                          .I32(now)
                          .I32(static_cast<int32_t>(kLoopback))
                          .Text(Gbk(reinterpret_cast<const char*>(u8"开发大厅"))));
        return;
    }
    // Same opening as the login list, with a row count of 0: an empty list, told apart by its
    // code.
    case 34:
    case 35:
        SendRoomFrame(link, kMoneyList, BodyWriter().I32(code).I32(0));
        return;
    case 37:
        return;  // the identity items stay with the lobby server
    case 38:
        SendRoomFrame(link, kSignature, BodyWriter().I32(target->numberid).I32(areaid).I32(0).Text(Signature(*target)));
        return;
    // Collected before writing, since the count precedes the rows and links may close meanwhile.
    case 51: {
        const auto present = Present();
        BodyWriter out;
        out.I32(0).I32(static_cast<int32_t>(present.size()));
        for (const auto& [numberid, area] : present)
            out.I32(numberid).I32(area).I32(static_cast<int32_t>(kLoopback));
        SendRoomFrame(link, kOnline, out);
        return;
    }
    // The text arrives in GBK while the book keeps nicknames in UTF-8.
    case 5:
        target->nickname = Utf8(command.text);
        m_accounts.Update(*target);
        break;
    // Reads a switch into value 5: 6 and 52 chat, 12 and 54 game, the last of each pair under key
    // 0. A switch never set is created as 0 by the lookup and reads as 0.
    case 6:
    case 12:
    case 52:
    case 54: {
        std::lock_guard<std::mutex> lock(m_lock);
        auto& flags = code == 6 || code == 52 ? m_chatFlags : m_gameFlags;
        command.values[5] = flags[code >= 52 ? 0 : target->numberid];
        break;
    }
    // The writing counterparts, one code above each reader: 53 stores value 5 in m_chatFlags[0],
    // 13 in m_gameFlags under the target's numberid.
    case 7:
    case 13:
    case 53:
    case 55: {
        std::lock_guard<std::mutex> lock(m_lock);
        auto& flags = code == 7 || code == 53 ? m_chatFlags : m_gameFlags;
        flags[code >= 53 ? 0 : target->numberid] = command.values[5];
        break;
    }
    default:
        break;
    }
    // Reached by the codes that break, and by those without a case, which are acknowledged with
    // their values unchanged.
    Answer(link, command, 0);
}

}  // namespace devhall
