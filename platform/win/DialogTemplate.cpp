// The dialog templates: a dialog's size, style and caption by its template id.
#include "DialogTemplate.h"

#include <map>
#include <mutex>

namespace {
std::mutex g_templateLock;
std::map<UINT, DialogTemplate>& Templates()
{
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}
}  // namespace

void RegisterDialogTemplate(UINT id, const DialogTemplate& dialog)
{
    std::lock_guard<std::mutex> lock(g_templateLock);
    Templates()[id] = dialog;
}

DialogTemplate FindDialogTemplate(UINT id)
{
    std::lock_guard<std::mutex> lock(g_templateLock);
    auto it = Templates().find(id);
    return it == Templates().end() ? DialogTemplate{} : it->second;
}
