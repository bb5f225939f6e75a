// The development hall's copy of the deployment settings: read from the program folder, made when missing.
#include "DevDeployment.h"

#include <fcntl.h>
#include <fstream>
#include <map>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devhall {

namespace {

constexpr int32_t kPlainDigestArea = 430000;

std::string Hex(const uint8_t* bytes, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // High half first, low half second: the byte 0xAF becomes "af".
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

bool FromHex(const std::string& text, uint8_t* out, size_t length)
{
    // Both digits of every byte must be there. This also refuses the empty text that stands for a
    // missing key.
    if (text.size() != 2 * length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const std::string pair = text.substr(2 * i, 2);
        char* end = nullptr;
        const long value = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character it cannot use, so "4g" ends after one digit and is
        // refused. Bytes before the bad pair are already in out by then, so the caller must not
        // use out after false.
        if (end != pair.c_str() + 2)
            return false;
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}

std::string Trim(const std::string& text)
{
    // The carriage return is in the set so that files with Windows line ends read the same. Text
    // of blanks alone finds no first position and gives an empty string.
    const size_t first = text.find_first_not_of(" \t\r");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// "section.key" → value, from a small INI file.
std::map<std::string, std::string> ReadIni(std::istream& in)
{
    std::map<std::string, std::string> values;
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        // Comments count only at the start of a line; a ';' or '#' further on belongs to the
        // value.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Split at the first '=', so a value may contain more of them. Lines without one are
        // skipped, and when a key is repeated the last value stays.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[section + "." + Trim(line.substr(0, equals))] = Trim(line.substr(equals + 1));
    }
    return values;
}

bool IsSuffix(const std::string& text)
{
    // 11 is the '@' and its ten letters.
    if (text.size() != 11 || text[0] != '@')
        return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] < 'a' || text[i] > 'z')
            return false;
    return true;
}

bool Create(const std::string& path, DevDeployment* out, std::string* error)
{
    uint8_t letters[10];
    // RAND_bytes returns 1 on success. Any other answer ends the creation before a file exists, so
    // no settings are written from unfilled buffers.
    if (RAND_bytes(out->keys.key, sizeof out->keys.key) != 1 || RAND_bytes(out->keys.iv, sizeof out->keys.iv) != 1 ||
        RAND_bytes(letters, sizeof letters) != 1) {
        *error = "no random bytes for the deployment settings";
        return false;
    }
    out->digestSuffix = "@";
    // The remainder maps each random byte to a letter: 200 % 26 = 18 gives 's'. The result has the
    // form IsSuffix demands on the next start.
    for (uint8_t letter : letters)
        out->digestSuffix.push_back(static_cast<char>('a' + letter % 26));
    // Section and key names must match those LoadOrCreateDeployment looks up, or the next start
    // would call this file malformed.
    const std::string text = "[cipher]\nkey=" + Hex(out->keys.key, sizeof out->keys.key) +
        "\niv=" + Hex(out->keys.iv, sizeof out->keys.iv) + "\n[login]\ndigestsuffix=" + out->digestSuffix + "\n";
    // Secrets: readable by their owner only, and never over a file that appeared meanwhile.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot create " + path;
        return false;
    }
    // A short write counts as a failure too, since half a file could not be read back.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written)
        *error = "cannot write " + path;
    return written;
}

}  // namespace

bool LoadOrCreateDeployment(const std::string& programFolder, DevDeployment* out, bool* created, std::string* error)
{
    const std::string path = programFolder + "/deploy.ini";
    *created = false;
    struct stat info {};
    // Any failure of stat leads to Create, not just a missing file. If the file does exist, O_EXCL
    // makes Create fail instead of replacing it.
    if (stat(path.c_str(), &info) != 0) {
        *created = Create(path, out, error);
        return *created;
    }
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::map<std::string, std::string> values = ReadIni(in);
    // The index operator gives an empty string for a missing key, which both checks refuse, so a
    // missing key is reported as malformed. Key and iv are decoded straight into out; the suffix
    // is copied only once everything has passed.
    if (!FromHex(values["cipher.key"], out->keys.key, sizeof out->keys.key) ||
        !FromHex(values["cipher.iv"], out->keys.iv, sizeof out->keys.iv) || !IsSuffix(values["login.digestsuffix"])) {
        *error = path + " is malformed (key: 64 hex digits, iv: 32, digestsuffix: \"@\" and ten letters)";
        return false;
    }
    out->digestSuffix = values["login.digestsuffix"];
    return true;
}

std::string PasswordDigest(const DevDeployment& deployment, int32_t areaid, const std::string& password)
{
    // In the plain area the password is hashed alone; elsewhere the suffix is appended, so one
    // password has two digests depending on the area.
    const std::string text = areaid == kPlainDigestArea ? password : password + deployment.digestSuffix;
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // MD5 gives 16 bytes, thus 32 hex characters, the length OnBankPasswordChange requires of a
    // new digest.
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return Hex(digest, length);
}

}  // namespace devhall
