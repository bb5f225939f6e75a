// The process-wide item tables of the mall: the shop table and the player's bag.
#include "PropTable.h"

CPropTable<PropInfo> g_mallprop;
CPropTable<BagProp> g_mybag;

uint64_t MakePropKey(int32_t low, int32_t high)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(low)) |
        (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint64_t>(static_cast<int64_t>(low));
}
