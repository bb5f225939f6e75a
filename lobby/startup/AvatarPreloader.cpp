// The one-shot thread that loads the avatar pictures into the avatar map at start-up.
#include "foundation/util/FileUtil.h"
#include "lobby/startup/AvatarPreloader.h"

#include "controls/ResourceFolder.h"
#include "foundation/base/SystemUtil.h"
#include "lobby/rooms/table/RoomCtrlEx.h"
#include "platform/draw/AvatarMap.h"
#include "platform/draw/DrawingHelpers.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <string>

CAvatarPreloader::CAvatarPreloader(int32_t count) : CNamedThread("avatarload"), m_count(count) {}

CAvatarPreloader::~CAvatarPreloader()
{
    Stop(10000);
}

void CAvatarPreloader::Run()
{
    if (m_held)
        m_release.Wait(CManualEvent::kInfinite);
    if (!IsRunning())
        return;
    // The pictures are wanted in rooms, well after the login window: on a busy machine the
    // thread gives way to the start-up's own work.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
    for (int32_t number = 0; number < m_count && IsRunning(); ++number) {
        auto image = std::make_unique<CImage>();
        image->Load(MakeModulePath("head/" + std::to_string(number) + ".png").c_str());
        CAvatarMap::Instance().Add(number, std::move(image));
    }
    CRoomCtrlEx::LoadImages([this] { return IsRunning(); });
    if (!IsRunning())
        return;
    auto icon = std::make_unique<CImage>();
    LoadImageFile(icon.get(), (ResourceFolder() + "ico.png").c_str(), true);
    CAvatarMap::Instance().Add(kRoomIconNumber, std::move(icon));
}
