// The MD5 digest of a file as lower-case hexadecimal text.
#pragma once

#include <string>

// Keeps no state: safe from any thread.
class CMd5Digest {
public:
    virtual ~CMd5Digest() = default;
    // 32 lower-case hexadecimal digits of the file's bytes; empty when it cannot be opened.
    std::string FileDigest(const std::string& path) const;
};

// Digest texts compared without regard to the letter case of their hexadecimal digits.
bool SameDigest(const std::string& a, const std::string& b);
