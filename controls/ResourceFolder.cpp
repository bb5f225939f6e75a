// The skin's folder: the program folder's "resource/" sub-folder.
#include "ResourceFolder.h"

#include "foundation/base/SystemUtil.h"

std::string ResourceFolder()
{
    return GetModulePath() + "resource/";
}
