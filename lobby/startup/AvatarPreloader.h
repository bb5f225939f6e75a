// The one-shot thread that loads the avatar pictures into the avatar map at start-up.
#pragma once

#include "foundation/base/ManualEvent.h"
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

    // Before Start: the thread loads nothing until Release (or a stop), so that the owner can keep
    // the pictures from taking the processor from work that is wanted sooner.
    void HoldUntilReleased() { m_held = true; }
    // Any thread, any number of times.
    void Release() { m_release.Set(); }

protected:
    void Run() override;
    void WakeForStop() override { m_release.Set(); }

private:
    int32_t m_count;
    bool m_held = false;
    CManualEvent m_release;
};
