// A module's update list from the update server, read by the updater's list reader into a task
// whose install and temporary folders lie in the scratch folder.
#include "FuzzFolder.h"
#include "updater/UpdateListFile.h"
#include "updater/UpdateTask.h"
#include "updater/UpdateTaskManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string list = WriteFuzzFile("Vava.xml", data, size);
    {
        CUpdateTaskManager manager;
        const int32_t id = manager.CreateTask("Vava", "V", 0, list, "", FuzzFolder() + "install/",
                                              FuzzFolder() + "temp/", CUpdateTask::kInstall);
        CUpdateListFile reader(*manager.FindTask(id));
        reader.Load(list);
    }
    EmptyFuzzFolder();
    return 0;
}
