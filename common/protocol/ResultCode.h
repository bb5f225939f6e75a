// The reasons the hall servers give in a result (ResultInfo::reason) that the programs act on.
#pragma once

// 0 is success everywhere; any other reason is a refusal (105020 excepted: a password change
// that went through). Only the reasons some code tells apart, in the programs or the development
// hall, are named here; one reason can mean a little else to another service, said beside it.

#include <cstdint>

struct ResultCode {
    enum : int32_t {
        Ok = 0,
        PropNotEnoughBeans = 28001,  // buying a prop: too few beans
        PropUnknown = 28002,  // buying a prop: the shop has no such item
        OutdatedLobby = 80004,  // login: the lobby is not the newest version
        NotOnWhiteList = 80011,  // match sign-up: the player is not on the match's list
        PropUsed = 80401,  // a prop's use went through (the game server's 28209)
        NotVerified = 98000,  // a room or match link: the account did not pass the server's check
        InAnotherRoom = 98006,  // entering a room, a match sign-up: the player is still in another room
        BadPlayerState = 98010,  // a room: the player's state does not allow the request
        Seated = 98011,  // the player is on a seat: no blessing; entering: a watcher was stood up
        SeatTaken = 98012,  // a seat change: someone sits there
        WrongTablePassword = 98013,  // watching a table: the password does not match the table's
        NothingToWatch = 98015,  // a seat change: no one plays at the seat to be watched
        LoggedInElsewhere = 98020,  // entering a room (18004): the account signed in elsewhere
        LeftOnAutoPlay = 98021,  // a seat change: the player left on auto-play and may not sit or watch
        NotEnoughCoins = 98031,  // too few coins for the table, the gift or the signature
        WrongSeatPassword = 98032,  // sitting down: the table's password is wrong
        TablePlayersWanted = 98051,  // a game client asks for the players of its table (18070)
        StillSeated = 98052,  // the signature: the player must stand up first
        IpRestricted = 98060,  // match sign-up: the match limits its players' addresses
        TooManyCoins = 98072,  // a room: the player's coins are above the room's limit
        TableDissolved = 98074,  // a seat change: an administrator broke up the table
        RemovedByAdministrator = 98075,  // a player removed from a table by an administrator
        MatchFull = 98100,  // match sign-up: no places left
        AlreadySignedUp = 98101,  // match sign-up: signed up before
        SignUpClosed = 98103,  // match sign-up: the sign-up has ended
        SignUpCoinsShort = 98104,  // match sign-up: too few coins
        NotSignedUp = 98107,  // match withdrawal: the player has not signed up
        MembersOnly = 98131,  // the signature: members and above only
        // The lobby's services (account, passwords, bank, gifts of beans, cards, relief beans).
        NoSuchPlayer = 105001,  // the account or player named does not exist; a gift: to oneself
        WrongLoginPassword = 105002,  // a change that asks for the login password: it is wrong
        NoSuchRecipient = 105004,  // a gift of beans: no player has the number given
        NicknameCharacters = 105010,  // registration: the nickname holds a character not allowed
        AccountNameLength = 105011,  // registration: the account name is not 4-16 characters
        NicknameLength = 105012,  // registration: the nickname is not 4-16 characters
        PasswordLength = 105013,  // registration, a password change: not 6-16 characters
        AnswerLength = 105014,  // registration: the security answer is too short or too long
        AccountNameTaken = 105015,  // registration
        NicknameTaken = 105016,  // registration, a nickname change
        WrongPassword = 105017,  // a change that asks for a password: it is wrong
        WrongBankPassword = 105019,  // the bank, or a change that asks for the bank password
        PasswordChanged = 105020,  // a password change or reset went through
        NoMacAddress = 105021,  // registration: the machine's network address cannot be read
        MachineRegistrationsFull = 105022,  // registration: this computer registered enough today
        AddressRegistrationsFull = 105023,  // registration: this IP address registered enough today
        UnderAge = 105024,  // registration: the player is under 18
        BalanceTooLow = 105030,  // the bank: too few beans; a gift: the bank would fall below the reserve
        AboveDailyLimit = 105031,  // the bank: the day's limit; a gift: more than one gift may be
        BelowLeast = 105032,  // the bank, a gift: less than the least amount
        WrongAnswer = 105038,  // a password reset: the security answer is wrong
        BelowReserve = 105039,  // a gift: the bank would fall below the reserve
        GiftRestricted = 105040,  // a gift: the player may not give (the restriction in ext1)
        DailyTotalReached = 105051,  // a gift: the day's total; relief beans: no claim left today
        ClaimedLately = 105052,  // relief beans: claimed too lately (the seconds to wait in ext2)
        TooRichToClaim = 105053,  // relief beans: more beans than the limit (in ext2)
        NoSuchCard = 105060,  // a card: the card's secret does not exist
        CardUsed = 105061,  // a card: used before
        CardExpired = 105062,  // a card: out of date
        NoviceCardTaken = 105063,  // a card: the account has had a novice card
        CardOfAnotherPlatform = 105064,  // a card: not one of this platform's
        NoviceCardOverused = 105065,  // a card: a novice card used more than the platform allows
        PublicNoviceCardOverused = 105066,  // a card: a public novice card used more than allowed
        NoviceCardClosed = 105067,  // a card: the platform takes no novice cards yet
        PublicNoviceCardClosed = 105068,  // a card: the platform takes no public novice cards yet
        DepositInGame = 105070,  // the bank: no deposit during a game
        GiftInGame = 105071,  // a gift: not during a game
        NotGameMaster = 105099,  // a game-master command from a player who is none
        MachineLocked = 105140,  // the machine lock: the account is bound to a machine already
        MachineNotLocked = 105141,  // the machine lock: the account is bound to none
    };
};
