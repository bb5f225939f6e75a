// The deployment settings shared by all programs and servers, read from "deploy.ini".
#include "DeploymentSettings.h"

#include "IniReader.h"
#include "foundation/base/SystemUtil.h"

#include <list>
#include <mutex>
#include <sys/stat.h>

namespace {

const char kFileName[] = "deploy.ini";

// One lock guards all the fields. known also covers a failed read: then current is null and error
// holds the reason.
struct Store {
    std::mutex lock;
    bool known = false;  // the file was read, or settings were installed
    const DeploymentSettings* current = nullptr;
    std::string error;
    // A list, because adding to it does not move the elements that current and earlier callers
    // point to.
    std::list<DeploymentSettings> kept;  // every value handed out stays valid until exit
    std::vector<std::string> folders;  // empty: the program folder
};

Store& TheStore()
{
    static Store store;
    return store;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHex(const std::string& text, uint8_t* out, size_t bytes)
{
    // The exact length is checked first, so the loop cannot index past the text.
    if (text.size() != 2 * bytes)
        return false;
    for (size_t i = 0; i < bytes; ++i) {
        int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // "0aff" with bytes 2 gives 0x0a and 0xff. A bad digit further on leaves the earlier bytes
        // written, so out counts only when the result is true.
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

bool IsDigestSuffix(const std::string& text)
{
    if (text.size() != 11 || text[0] != '@')
        return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] < 'a' || text[i] > 'z')
            return false;
    return true;
}

// Reads the file; on failure says why without quoting any value.
bool ReadSettings(const std::vector<std::string>& folders, DeploymentSettings* settings, std::string* error)
{
    std::string path;
    struct stat info {};
    // The first folder that holds the file decides; if that file turns out unusable, the later
    // folders are not tried.
    for (const std::string& folder : folders.empty() ? std::vector<std::string>{GetModulePath()} : folders)
        if (stat((folder + kFileName).c_str(), &info) == 0) {
            path = folder + kFileName;
            break;
        }
    if (path.empty()) {
        *error = std::string(kFileName) + " is missing from the program folder";
        return false;
    }
    CIniReader reader(path);
    if (!reader.ReadFile()) {
        *error = std::string(kFileName) + " cannot be read or has no sections";
        return false;
    }
    if (!ParseHex(reader.GetValue("cipher", "key", ""), settings->key, sizeof settings->key)) {
        *error = std::string(kFileName) + ": [cipher] key must be 64 hexadecimal digits";
        return false;
    }
    if (!ParseHex(reader.GetValue("cipher", "iv", ""), settings->iv, sizeof settings->iv)) {
        *error = std::string(kFileName) + ": [cipher] iv must be 32 hexadecimal digits";
        return false;
    }
    settings->digestSuffix = reader.GetValue("login", "digestsuffix", "");
    if (!IsDigestSuffix(settings->digestSuffix)) {
        *error = std::string(kFileName) + ": [login] digestsuffix must be \"@\" and ten lower-case letters";
        return false;
    }
    return true;
}

}  // namespace

const DeploymentSettings* GetDeploymentSettings(std::string* error)
{
    Store& store = TheStore();
    // Held during the file read as well, so threads that ask at the same time wait for one read
    // and share its result.
    std::lock_guard<std::mutex> guard(store.lock);
    if (!store.known) {
        DeploymentSettings settings{};
        store.error.clear();
        // The values are gathered in a local and kept only when every check passed, so callers
        // never see a half-filled object.
        if (ReadSettings(store.folders, &settings, &store.error)) {
            store.kept.push_back(settings);
            store.current = &store.kept.back();
        } else {
            store.current = nullptr;
        }
        // Set after a failure too: later calls give null and the same error without going back to
        // the disk, until SetDeploymentSettings is called.
        store.known = true;
    }
    if (error)
        *error = store.error;
    return store.current;
}

void SetDeploymentFolders(std::vector<std::string> folders)
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    // ReadSettings joins folder and file name directly, so each folder needs its closing "/".
    for (std::string& folder : folders)
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
    // known is left alone, so the new folders count only for a read still to come; after an
    // earlier read, SetDeploymentSettings(nullptr) makes the next call read again.
    store.folders = std::move(folders);
}

void SetDeploymentSettings(const DeploymentSettings* settings)
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> guard(store.lock);
    store.error.clear();
    store.current = nullptr;
    // Null forgets the present settings, and the next GetDeploymentSettings reads the file; a
    // value given here is used in place of the file.
    store.known = settings != nullptr;
    if (settings) {
        // A copy is kept, so the caller's object may go away. Pointers handed out before still
        // show their old values.
        store.kept.push_back(*settings);
        store.current = &store.kept.back();
    }
}
