// The updater's registry of update tasks and of the update servers the lobby handed over.
#include "updater/UpdateTaskManager.h"

#include "platform/win/Messaging.h"
#include "updater/TaskState.h"
#include "updater/UpdateTask.h"

namespace {
// Raised before each task is made, so the first task of a run is 2034.
std::atomic<int32_t> g_lastTaskId{2033};
}  // namespace

CUpdateTaskManager::CUpdateTaskManager() = default;

CUpdateTaskManager::~CUpdateTaskManager()
{
    // Every task holds a reference to this manager and posts through it, so the threads end while
    // the map and the locks still exist.
    StopTasks();
    m_tasks.clear();
}

void CUpdateTaskManager::StopTasks()
{
    // Tasks are cancelled and joined one after another, so their waits add up; one that was never
    // started returns at once.
    for (auto& [id, task] : m_tasks)
        task->StopThread();
}

size_t CUpdateTaskManager::TaskCount()
{
    CAutoLock lock(m_mapLock);
    return m_tasks.size();
}

int32_t CUpdateTaskManager::CreateTask(const std::string& key, const std::string& displayName, int32_t serverType,
                                       const std::string& listPath, const std::string& netPath,
                                       const std::string& installFolder, const std::string& tempFolder, int32_t flags)
{
    CAutoLock lock(m_mapLock);
    // The counter is shared by the whole process and only rises, so the id of a removed task is
    // not given out again.
    int32_t id = ++g_lastTaskId;
    auto task = std::make_unique<CUpdateTask>(*this, id);
    task->Setup(key, displayName, serverType, listPath, netPath, installFolder, tempFolder, flags);
    m_tasks[id] = std::move(task);
    return id;
}

CUpdateTask* CUpdateTaskManager::FindTask(int32_t taskId)
{
    // The lock covers the lookup only; the pointer is good until RemoveTask or the destructor
    // destroys the task.
    CAutoLock lock(m_mapLock);
    auto found = m_tasks.find(taskId);
    return found == m_tasks.end() ? nullptr : found->second.get();
}

void CUpdateTaskManager::RemoveTask(int32_t taskId)
{
    CAutoLock lock(m_mapLock);
    auto found = m_tasks.find(taskId);
    if (found == m_tasks.end())
        return;
    // Joins while holding m_mapLock. This can finish because PostTaskState, which the task thread
    // calls, takes m_notifyLock instead; a run that needed m_mapLock would deadlock here.
    found->second->StopThread();
    m_tasks.erase(found);
}

void CUpdateTaskManager::PostTaskState(int32_t taskId, int32_t state)
{
    CAutoLock lock(m_notifyLock);
    HWND target = m_notifyWnd.load(std::memory_order_acquire);
    // PostMessage does not wait for the window's thread, so a task can still report while that
    // thread is joining it. Without a window the record just stays queued.
    if (target)
        PostMessage(target, WM_TASK_STATE, static_cast<WPARAM>(taskId), static_cast<LPARAM>(state));
}
