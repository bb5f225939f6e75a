// The MD5 digest of a file as lower-case hexadecimal text.
#include "updater/Md5Digest.h"

#include "foundation/util/Md5.h"
#include "foundation/util/PathUtil.h"

#include <cstdio>
#include <strings.h>
#include <memory>

namespace {
// Only speed depends on the block size.
constexpr size_t kReadBlock = 256 * 1024;
}  // namespace

std::string CMd5Digest::FileDigest(const std::string& path) const
{
    FILE* file = fopen(ExistingPath(path).c_str(), "rb");
    if (!file)
        return std::string();
    Md5Context context;
    auto block = std::make_unique_for_overwrite<char[]>(kReadBlock);
    size_t n;
    while ((n = fread(block.get(), 1, kReadBlock, file)) > 0)
        context.Append(block.get(), static_cast<int64_t>(n));
    fclose(file);
    uint8_t digest[16];
    context.Finish(digest);
    return Md5DigestToHex(digest);
}

bool SameDigest(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}
