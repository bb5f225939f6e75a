// The updater's registry of update tasks and of the update servers the lobby handed over.
#pragma once

#include "foundation/base/CritSec.h"
#include "common/update/UpdateServerEntry.h"
#include "platform/win/WinDefs.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CUpdateTask;

// Created, asked for tasks and given servers on the UI thread. The map lock guards the map
// against the UI thread while task threads run (tasks never touch the map); PostTaskState is
// called on task threads and serialised by the notification lock, never held with the map lock.
class CUpdateTaskManager {
public:
    CUpdateTaskManager();
    // Stops every task still in the map (cancel, then join) and destroys it.
    virtual ~CUpdateTaskManager();
    CUpdateTaskManager(const CUpdateTaskManager&) = delete;
    CUpdateTaskManager& operator=(const CUpdateTaskManager&) = delete;

    // The window that receives WM_TASK_STATE.
    void SetNotifyWindow(HWND hwnd) { m_notifyWnd.store(hwnd, std::memory_order_release); }

    // Makes and sets up a task under the next id of the process (2034 first) and returns the id.
    int32_t CreateTask(const std::string& key, const std::string& displayName, int32_t serverType,
                       const std::string& listPath, const std::string& netPath, const std::string& installFolder,
                       const std::string& tempFolder, int32_t flags);
    CUpdateTask* FindTask(int32_t taskId);
    // Stops the task's thread and destroys it; an id not in the map changes nothing.
    void RemoveTask(int32_t taskId);
    // Stops every task's thread (cancel, then join); the tasks stay in the map.
    void StopTasks();
    // How many tasks are in the map.
    size_t TaskCount();

    void AddServer(const UpdateServerEntry& entry) { m_servers.push_back(entry); }
    const std::vector<UpdateServerEntry>& GetServers() const { return m_servers; }

    // Posts WM_TASK_STATE (wParam the id, lParam the state) to the notification window.
    void PostTaskState(int32_t taskId, int32_t state);

private:
    std::atomic<HWND> m_notifyWnd{nullptr};
    std::map<int32_t, std::unique_ptr<CUpdateTask>> m_tasks;
    std::vector<UpdateServerEntry> m_servers;
    CCritSec m_mapLock;
    CCritSec m_notifyLock;
};
