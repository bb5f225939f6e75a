// The development hall: the lobby, coin, match and game servers of one small hall on loopback.
#include "DevHall.h"

#include "DevRecords.h"
#include "GameTables.h"
#include "common/protocol/GameMsgId.h"

namespace devhall {

DevHall::~DevHall()
{
    Stop();
}

bool DevHall::Start(const DevHallOptions& options, std::string* error)
{
    if (!LoadOrCreateDeployment(options.programFolder, &m_deployment, &m_deploymentCreated, error))
        return false;
    if (!m_accounts.Open(options.dataFolder, m_deployment, m_deploymentCreated, error))
        return false;
    hallsim::RoomTables tables;
    if (!ReadGameTables(options.programFolder + "/game/Sample/table.ini", &tables, error))
        return false;
    tables.params = RoomMenuTemplate();
    tables.gifts = GiftListBody();
    m_lobby = std::make_unique<LobbyService>(
        m_deployment, m_accounts, [this](int32_t matchid) { return m_rooms->Players(matchid); },
        options.initialBankPassword);
    m_coin = std::make_unique<CoinService>(m_deployment, m_accounts);
    m_match = std::make_unique<hallsim::HallRole>(hallsim::HallKind::Match, m_deployment.keys);
    m_signups = std::make_unique<MatchSignups>(m_accounts, options.dataFolder);
    if (!m_signups->Install(*m_match, error))
        return false;
    m_game = std::make_unique<hallsim::HallRole>(hallsim::HallKind::Game, m_deployment.keys);
    m_rooms = std::make_unique<hallsim::RoomRole>(
        m_game->Hall(), tables,
        [this](const std::string& digest, hallsim::RoomMember* member) { return SignIn(digest, member); },
        [this](hallsim::SimLink& link, int32_t matchid) { m_sampleGame->Leave(link, matchid); },
        [this](hallsim::RoomMember* member) {
            if (const std::optional<Account> account = m_accounts.FindById(member->numberid))
                FillRoomMember(*account, member);
        });
    // Whatever changes a player's values (the mall, a match's prize, a gift, a blessing, the bank)
    // reaches every room the player is in, and the game clients at its table there.
    m_accounts.WatchValues([this](const Account& account) {
        m_rooms->ToRoomsOf(account.numberid, GameMsgId::PlayerValue,
                           [&](const hallsim::RoomMember& member) { return PlayerValueBody(member.areaid, account); });
    });
    // So does a new nickname (or sex, picture, identity): every room that holds the player shows
    // it, and finds the player by it.
    m_accounts.WatchBase([this](const Account& account) {
        m_rooms->ToRoomsOf(account.numberid, GameMsgId::PlayerBase,
                           [&](const hallsim::RoomMember& member) { return BaseInfoBody(member.areaid, account); });
    });
    RoomServiceLinks links;
    links.playerOfGameLink = [this](hallsim::SimLink& link) { return m_rooms->PlayerOf(link); };
    links.toLobbyLinks = [this](int32_t numberid, int id, const std::vector<uint8_t>& body) {
        m_lobby->SendToPlayer(numberid, id, body);
    };
    links.signedIn = [this](int32_t numberid) { return m_lobby->IsSignedIn(numberid); };
    links.rooms = m_rooms.get();
    m_roundResults = std::make_unique<RoundResults>(
        m_accounts, links.toLobbyLinks,
        [this](int32_t matchid, int id, const std::vector<uint8_t>& body) { m_rooms->ToRoom(matchid, id, body); });
    // The game shares the rooms' lock: a round's start and end change the players' status in
    // the rooms, and a player's leaving the room ends the round.
    m_sampleGame = std::make_unique<hallsim::SampleGameRole>(
        m_game->Hall(),
        [this](hallsim::SimLink& link, int32_t matchid, int32_t* tableid, int32_t* seat, hallsim::RoomMember* player) {
            return m_rooms->SeatOf(link, matchid, tableid, seat, player);
        },
        [this](const hallsim::RoundOutcome& outcome) {
            m_rooms->SetTablePlaying(outcome.matchid, outcome.tableid, false);
            m_roundResults->OnRoundEnded(outcome);
        },
        [this](int32_t matchid, int32_t tableid) { m_rooms->SetTablePlaying(matchid, tableid, true); },
        &m_rooms->Lock());
    m_roomServices = std::make_unique<RoomServices>(m_lobby->Role().Hall(), m_game->Hall(), m_accounts, links);
    m_lobby->SetPlayerNotice(
        [this](int32_t numberid, const std::string& text) { m_roomServices->TellPlayer(numberid, text); });
    m_dialogServices = std::make_unique<RoomDialogServices>(m_game->Hall(), m_accounts);
    m_cards = std::make_unique<CardService>(m_lobby->Role().Hall(), m_accounts,
                                            [this](hallsim::SimLink& link) { return m_lobby->SignedInOn(link); });
    const auto port = [&](int offset) {
        return options.ports[offset] != 0 ? options.ports[offset]
            : options.portBase == 0       ? 0
                                          : options.portBase + offset;
    };
    const struct {
        const char* name;
        bool started;
        int port;
    } roles[] = {{"lobby", m_lobby->Start(port(0)), port(0)},
                 {"coin", m_coin->Start(port(1)), port(1)},
                 {"match", m_match->Start(port(2)), port(2)},
                 {"game", m_game->Start(port(3)), port(3)}};
    for (const auto& role : roles) {
        if (!role.started) {
            *error = std::string("the ") + role.name +
                " server cannot listen on 127.0.0.1:" + std::to_string(role.port) +
                " (is another development hall running?)";
            Stop();
            return false;
        }
    }
    m_signups->Start();
    return true;
}

void DevHall::Stop()
{
    // A handler on one server's link sends on another's (a round's result goes to the players'
    // lobby links): every link stops reading before any is closed.
    for (hallsim::HallRole* role :
         {m_lobby ? &m_lobby->Role() : nullptr, m_coin ? &m_coin->Role() : nullptr, m_match.get(), m_game.get()})
        if (role)
            role->Hall().Halt();
    if (m_signups)
        m_signups->Stop();
    if (m_lobby)
        m_lobby->Stop();
    if (m_coin)
        m_coin->Stop();
    if (m_match)
        m_match->Stop();
    if (m_game)
        m_game->Stop();
}

bool DevHall::SignIn(const std::string& digest, hallsim::RoomMember* member)
{
    const std::optional<Account> account = m_accounts.FindById(member->numberid);
    if (!account || !AccountBook::Unseals(*account, digest))
        return false;
    FillRoomMember(*account, member);
    return true;
}

}  // namespace devhall
