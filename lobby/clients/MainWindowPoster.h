// The hand-off through which the server clients reach the application's main window.
#pragma once

#include <cstdint>

// The private window messages the clients hand to the main window.
namespace clientmsg {
constexpr uint32_t kUser = 0x0400;
constexpr uint32_t kFindPlayer = kUser + 119;   // wParam the game-server client, lParam the FindPlayerRecord
constexpr uint32_t kMallList = kUser + 132;     // wParam the coin client, lParam the shop table
constexpr uint32_t kCoinResult = kUser + 133;   // wParam the coin client, lParam the ResultInfo
constexpr uint32_t kBagList = kUser + 134;      // wParam the coin client, lParam the bag table
constexpr uint32_t kStockList = kUser + 136;    // wParam the coin client, lParam the StockList
constexpr uint32_t kShowBank = kUser + 147;     // posted; wParam 0, lParam 0
constexpr uint32_t kPropInfo = kUser + 148;     // wParam propid, lParam propareaid
constexpr uint32_t kBagProp = kUser + 149;      // wParam propid, lParam propareaid
constexpr uint32_t kSeatRequest = kUser + 769;  // wParam the game-server client, lParam the SeatRequest
}  // namespace clientmsg

// Implemented by the main window with its window's SendMessage and PostMessage. Send blocks the
// caller until the UI thread has handled the message (records passed by pointer live only that
// long); Post returns at once. Both are called on the connection pool's dispatcher thread.
class IMainWindowPoster {
public:
    virtual ~IMainWindowPoster() = default;
    virtual intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
