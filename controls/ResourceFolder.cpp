// The skin's folder: the program folder's "resource/" sub-folder.
#include "ResourceFolder.h"

#include "foundation/util/FileUtil.h"

std::string ResourceFolder()
{
    return MakeModulePath("resource/");
}
