// One update task: fetch a module's update list, compare it, fetch the zips and install them.
#pragma once

#include "foundation/base/CritSec.h"
#include "foundation/base/ManualEvent.h"
#include "updater/TaskState.h"
#include "updater/UpdateFileEntry.h"
#include "updater/UpdatePackage.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CUpdateTaskManager;
class CUpdateListFile;
class CTaskDownloader;
class CTaskInstaller;

// Threads: set up, started, stopped and destroyed on the UI thread; Run and its three workers
// (list file, downloader, installer) run on the task's own thread, which alone touches the lists
// and workers while it runs. The state lock guards only the state queue (Notify on the task
// thread, PopState on the UI thread). The cancel event is the one signal from the UI thread; it
// is set once and only polled. The list getters are read after a final state was popped.
class CUpdateTask {
public:
    // Flag bits of a task.
    static constexpr int32_t kDownload = 1;
    static constexpr int32_t kInstall = 2;

    CUpdateTask(CUpdateTaskManager& manager, int32_t taskId);
    virtual ~CUpdateTask();
    CUpdateTask(const CUpdateTask&) = delete;
    CUpdateTask& operator=(const CUpdateTask&) = delete;

    // The thread body: 1 when the run ended in state 9, else 0 after a final state was reported.
    virtual int32_t Run();

    // Stores the request, makes the cancel event and the three workers; the downloader copies the
    // manager's servers now.
    void Setup(const std::string& key, const std::string& displayName, int32_t serverType, const std::string& listPath,
               const std::string& netPath, const std::string& installFolder, const std::string& tempFolder,
               int32_t flags);

    // Starts the thread that calls Run; false (nothing done) when one was started before.
    bool StartThread();
    // Sets the cancel event and waits until the thread has ended; threads are never killed.
    void StopThread();

    // Queues a state record and asks the manager to post WM_TASK_STATE.
    void Notify(int32_t state, const std::string& text, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                int32_t e = 0);
    // Moves the oldest queued record into out; false when none is queued.
    bool PopState(TaskStateRecord* out);
    // The state of the oldest queued record; 0 when none is queued.
    int32_t NextState() const;

    bool IsCancelled() const { return m_cancelEvent.Wait(0); }
    void Cancel() { m_cancelEvent.Set(); }
    // Waits at most ms for the cancel event (the task thread's pauses); true when it is set.
    bool WaitForCancel(uint32_t ms) { return m_cancelEvent.Wait(ms); }
    // "kw_task_event_%d" with the task id.
    const std::string& CancelEventName() const { return m_cancelEventName; }

    // The text of the first final state the task reported (why it failed), empty before one.
    std::string FinalText() const;
    std::string GetListVersion() const;
    std::string GetListChecksum() const;
    // The packages, in list order, whose file set holds the MD5 text.
    std::vector<UpdatePackage*> FindPackagesContaining(const std::string& md5);
    // The file of the install folder that holds the checksum of the list last installed.
    static constexpr char kVersionCheckFile[] = "quarnversion.check";
    // Writes the list checksum into kVersionCheckFile of the install folder.
    void WriteVersionCheckFile();

    int32_t TaskId() const { return m_taskId; }
    const std::string& Key() const { return m_key; }
    const std::string& DisplayName() const { return m_displayName; }
    const std::string& NetPath() const { return m_netPath; }
    const std::string& InstallFolder() const { return m_installFolder; }
    const std::string& TempFolder() const { return m_tempFolder; }
    const std::string& ListPath() const { return m_listPath; }
    int32_t Flags() const { return m_flags; }
    std::vector<UpdateFileEntry>& UpdateList() { return m_updateList; }
    std::vector<std::unique_ptr<UpdatePackage>>& Packages() { return m_packages; }
    CTaskDownloader* Downloader() { return m_downloader.get(); }
    CUpdateListFile* ListFile() { return m_listFile.get(); }
    CTaskInstaller* Installer() { return m_installer.get(); }

private:
    std::string m_netPath;
    std::string m_installFolder;
    std::string m_tempFolder;
    std::string m_listPath;
    std::string m_key;
    std::string m_displayName;
    int32_t m_serverType = 0;
    int32_t m_taskId;
    CUpdateTaskManager& m_manager;
    std::unique_ptr<CTaskDownloader> m_downloader;
    std::unique_ptr<CUpdateListFile> m_listFile;
    std::unique_ptr<CTaskInstaller> m_installer;
    std::thread m_thread;
    mutable CManualEvent m_cancelEvent;
    std::string m_cancelEventName;
    std::vector<UpdateFileEntry> m_updateList;
    std::vector<std::unique_ptr<UpdatePackage>> m_packages;
    std::deque<TaskStateRecord> m_states;
    int32_t m_flags = 0;
    bool m_ended = false;  // a final state was reported; guarded by m_stateLock
    std::string m_finalText;  // guarded by m_stateLock
    mutable CCritSec m_stateLock;
};
