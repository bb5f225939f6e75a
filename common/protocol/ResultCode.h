// The reasons the hall servers give in a result (ResultInfo::reason) that the programs act on.
#pragma once

// 0 is success everywhere; any other reason is a refusal. Only the reasons some code tells
// apart are named here.

#include <cstdint>

struct ResultCode {
    enum : int32_t {
        Ok = 0,
        OutdatedLobby = 80004,       // login: the lobby is not the newest version
        NotOnWhiteList = 80011,      // match sign-up: the player is not on the match's list
        PropUsed = 80401,            // a prop's use went through (the game server's 28209)
        InAnotherRoom = 98006,       // match sign-up: the player is still in another room
        LoggedInElsewhere = 98020,   // entering a room (18004): the account signed in elsewhere
        LeftOnAutoPlay = 98021,      // a seat change: the player left on auto-play and may not sit or watch
        NotEnoughCoins = 98031,      // too few coins for the table, the gift or the signature
        TablePlayersWanted = 98051,  // a game client asks for the players of its table (18070)
        StillSeated = 98052,         // the signature: the player must stand up first
        IpRestricted = 98060,        // match sign-up: the match limits its players' addresses
        TableDissolved = 98074,      // a seat change: an administrator broke up the table
        MatchFull = 98100,           // match sign-up: no places left
        AlreadySignedUp = 98101,     // match sign-up: signed up before
        SignUpClosed = 98103,        // match sign-up: the sign-up has ended
        SignUpCoinsShort = 98104,    // match sign-up: too few coins
        MembersOnly = 98131,         // the signature: members and above only
        NoSuchPlayer = 105001,       // a game-master command: the player does not exist
    };
};
