// Collects the exit of child programs the lobby no longer watches, so none stays a zombie.
#include "lobby/process/ChildReaper.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

void AdoptChildProcess(pid_t pid)
{
    if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0)
        return;  // already collected, or not our child
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier, fd, pid] {
        if (waitpid(pid, nullptr, WNOHANG) == 0)
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        close(fd);
    });
}
