// Whether an updater holds its running-updater lock, in place of the updater's named mutex.
#include "UpdaterProbe.h"

#include "LockFile.h"
#include "RuntimeFolder.h"

bool ProbeUpdaterRunning()
{
    const std::string path = GetRuntimePath("Vosk.LiveUpdate.Mutex.lock");
    return !path.empty() && CLockFile::IsLockedElsewhere(path);
}
