// An install of the lobby that did not finish, finished before the lobby runs.
#include "lobby/app/LobbyInstallFinish.h"

#include "foundation/base/Log.h"
#include "foundation/base/SystemUtil.h"
#include "lobby/startup/LobbyGlobals.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Set for the program started again in place of the one that finished the install: it does not
// look again (a journal it could not remove would start it again for ever).
const char kFinishedMark[] = "HALL_INSTALL_FINISHED";

void LogFinish(const InstallFinish& finish)
{
    const InstallJournal& journal = finish.journal;
    switch (finish.outcome) {
    case UnfinishedInstall::kCompleted:
        LogFormat(LOG_WARN,
                  "an install of the lobby that did not finish is completed: %d of its %zu files put in place now, "
                  "%s %s recorded",
                  finish.renamed, journal.files.size(), journal.key.c_str(), journal.version.c_str());
        break;
    case UnfinishedInstall::kUndone:
        LogFormat(LOG_WARN,
                  "an install of the lobby that did not finish cannot be completed (%s): it is undone, %d files are "
                  "the old ones again",
                  finish.error.c_str(), finish.renamed);
        break;
    case UnfinishedInstall::kFailed:
        LogFormat(LOG_ERROR,
                  "an install of the lobby that did not finish can be neither completed nor undone (%s): the lobby "
                  "does not run",
                  finish.error.c_str());
        break;
    case UnfinishedInstall::kNone:
        break;
    }
}

}  // namespace

UnfinishedInstall FinishLobbyInstall(char** argv)
{
    if (std::getenv(kFinishedMark)) {
        unsetenv(kFinishedMark);  // not handed on to the programs the lobby starts
        return UnfinishedInstall::kNone;
    }
    const std::string folder = GetModulePath();
    if (!HasInstallJournal(folder))
        return UnfinishedInstall::kNone;
    // An updater holds the folder while it installs: the journal is of its install under way.
    const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0 || flock(held, LOCK_EX | LOCK_NB) != 0) {
        if (held >= 0)
            close(held);
        return UnfinishedInstall::kNone;
    }
    // The program's own file, read before it may be replaced.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    const InstallFinish finish = FinishUnfinishedInstall(folder);
    close(held);
    LogInit(LobbyLogName().c_str(), 1, LOG_DEBUG, nullptr);
    LogFinish(finish);
    const bool again = finish.outcome != UnfinishedInstall::kFailed && finish.renamed > 0 && length > 0;
    if (again)
        Log(LOG_INFO, "the lobby starts again from the files now in place");
    LogWaitIdle(1000);
    LogClose();
    if (again) {
        setenv(kFinishedMark, "1", 1);
        execv(self, argv);
        const int error = errno;
        unsetenv(kFinishedMark);
        LogInit(LobbyLogName().c_str(), 1, LOG_DEBUG, nullptr);
        LogFormat(LOG_ERROR, "the lobby cannot start again from %s: %s; it goes on as it started", self,
                  strerror(error));
        LogWaitIdle(1000);
        LogClose();
    }
    return finish.outcome;
}
