// The signed-in player's record and relations, and the texts shown from player values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/util/RoomPlayer.h"
#include "foundation/base/CritSec.h"
#include "foundation/util/LevelTitle.h"

// The signed-in player. Safe from any thread: every operation takes m_lock, so the UI thread and
// the dispatcher thread may read and update the record and the relations at the same time.
class CLocalPlayer {
public:
    CLocalPlayer() = default;
    virtual ~CLocalPlayer() = default;
    CLocalPlayer(const CLocalPlayer&) = delete;
    CLocalPlayer& operator=(const CLocalPlayer&) = delete;

    // A copy of the whole self record.
    RoomPlayer GetSelf() const;
    // Overwrites the whole self record (at login, or with a record the server sent).
    void SetSelf(const RoomPlayer& self);
    // Runs change(self) under the lock, for updates of single fields in place.
    template <typename Change> void UpdateSelf(Change&& change)
    {
        CAutoLock lock(&m_lock);
        change(m_self);
    }

    // False for none or another area; true for the same numberid, else when the accounts match.
    bool IsSelf(const RoomPlayer* player) const;

    // At most this many players have a relation other than none.
    static constexpr size_t kMaxRelations = 10000;

    int32_t GetRelation(int32_t areaid, int32_t numberid) const;  // 0 when none is stored
    void SetRelation(int32_t areaid, int32_t numberid, int32_t value);
    size_t GetRelationCount() const;
    // How many times SetRelation changed what GetRelation answers (lists sorted by relation keep
    // their order while it stays).
    uint64_t GetRelationChanges() const;

    std::string GetExchangeText() const;
    void SetExchangeText(const char* text);  // cut to 255 bytes

private:
    static uint64_t RelationKey(int32_t areaid, int32_t numberid);

    mutable CCritSec m_lock;
    RoomPlayer m_self;
    std::map<uint64_t, int32_t> m_relations;  // numberid low 32 bits, areaid high 32 bits
    uint64_t m_relationChanges = 0;
    char m_exchangeText[256] = {};
};

// The one signed-in player of the program.
extern CLocalPlayer g_localPlayer;

// Level 1 to 63 from an experience value.
int32_t LevelFromExperience(int32_t experience);

// The icon codes that the level control draws for a level ("0" 16 levels, "1" 4, "2" 1).
std::string LevelIconText(int32_t level);

// The activity line of the signed-in player's card, from g_localPlayer's experience.
std::string ActivityText();

// The text of one player-list column (kinds 1 to 44); titles may be null.
std::string PlayerColumnText(int32_t kind, const RoomPlayer& player, const std::vector<LevelTitle>* titles);
