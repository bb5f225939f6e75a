// The one-shot thread that loads the avatar pictures into the avatar map at start-up.
#pragma once

#include "foundation/base/NamedThread.h"

#include <cstdint>

// Loads "<program folder>head/<n>.png" for n from 0 to count - 1 (a file that does not load
// reads as missing), then the room pictures of the table view (CRoomCtrlEx::LoadImages), then
// the room's "ico.png" of the resource folder, premultiplied, under number 301. Start and Stop
// run on the UI thread; a stop ends it between two pictures, the room pictures included.
class CAvatarPreloader : public CNamedThread {
public:
    static constexpr int32_t kRoomIconNumber = 301;

    explicit CAvatarPreloader(int32_t count);
    ~CAvatarPreloader() override;

protected:
    void Run() override;

private:
    int32_t m_count;
};
