// The development hall: the lobby, coin, match and game servers of one small hall on loopback.
#pragma once

#include "AccountBook.h"
#include "CardService.h"
#include "CoinService.h"
#include "DevDeployment.h"
#include "LobbyService.h"
#include "MatchSignups.h"
#include "RoomDialogServices.h"
#include "RoomServices.h"
#include "RoundResults.h"
#include "tools/hallsim/HallRole.h"
#include "tools/hallsim/RoomRole.h"
#include "tools/hallsim/SampleGameRole.h"

#include <memory>
#include <string>

namespace devhall {

// The bank password of every account until its player changes it, as the lobby's bank tells players.
inline constexpr char kInitialBankPassword[] = "580247";

struct DevHallOptions {
    std::string programFolder;  // where deploy.ini is read, or written when missing
    std::string dataFolder;  // the hall's own folder (accounts.txt)
    int portBase = 0;  // lobby, coin, match, game on portBase + 0..3; 0: ports the system picks
    int ports[4] = {0, 0, 0, 0};  // the lobby, coin, match and game server's own port where not 0
    std::string initialBankPassword = kInitialBankPassword;
};

// Start and Stop on one thread; the servers answer on their links' own threads.
class DevHall {
public:
    DevHall() = default;
    ~DevHall();
    DevHall(const DevHall&) = delete;
    DevHall& operator=(const DevHall&) = delete;

    // False with *error when the settings, the accounts or a port cannot be had. A stopped hall
    // may start again: it reads its folders anew.
    bool Start(const DevHallOptions& options, std::string* error);
    void Stop();

    bool DeploymentCreated() const { return m_deploymentCreated; }
    const DevDeployment& Deployment() const { return m_deployment; }
    int LobbyPort() const { return m_lobby->Port(); }
    int CoinPort() const { return m_coin->Port(); }
    int MatchPort() const { return m_match->Port(); }
    int GamePort() const { return m_game->Port(); }
    LobbyService& Lobby() { return *m_lobby; }
    CoinService& Coin() { return *m_coin; }
    AccountBook& Accounts() { return m_accounts; }
    hallsim::HallRole& Match() { return *m_match; }
    MatchSignups& Matches() { return *m_signups; }
    hallsim::HallRole& Game() { return *m_game; }
    hallsim::RoomRole& Rooms() { return *m_rooms; }
    RoomServices& RoomService() { return *m_roomServices; }
    hallsim::SampleGameRole& SampleGame() { return *m_sampleGame; }
    RoomDialogServices& DialogServices() { return *m_dialogServices; }

private:
    // The game server's rooms: its players sign in with their login's digest.
    bool SignIn(const std::string& digest, hallsim::RoomMember* member);

    DevDeployment m_deployment;
    bool m_deploymentCreated = false;
    AccountBook m_accounts;
    std::unique_ptr<LobbyService> m_lobby;
    std::unique_ptr<CoinService> m_coin;
    std::unique_ptr<hallsim::HallRole> m_match;
    std::unique_ptr<MatchSignups> m_signups;
    std::unique_ptr<hallsim::HallRole> m_game;
    std::unique_ptr<hallsim::RoomRole> m_rooms;
    std::unique_ptr<RoomServices> m_roomServices;
    std::unique_ptr<RoundResults> m_roundResults;
    std::unique_ptr<hallsim::SampleGameRole> m_sampleGame;
    std::unique_ptr<RoomDialogServices> m_dialogServices;
    std::unique_ptr<CardService> m_cards;
};

}  // namespace devhall
