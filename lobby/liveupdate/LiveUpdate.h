// The lobby's live-update controller as its owner sees it: the interface and its factory.
#pragma once

#include <cstdint>
#include <string>

class ILiveUpdateSink;

// Results of ILiveUpdate::UpdateModule.
enum LiveUpdateResult : int32_t {
    LIVEUPDATE_QUEUED = 0,  // being updated; the result comes through ILiveUpdateSink::OnUpdateResult
    LIVEUPDATE_NO_INFO = 1,  // not in the manifest and its description cannot be fetched or read
    LIVEUPDATE_UP_TO_DATE = 2,  // every record is installed in the listed version and checksum
    LIVEUPDATE_BUSY = 4,  // too many records in progress, or the updater is connected and working
};

// Every operation runs on the lobby's UI thread (the one that opened the pipe server); the
// controller takes no locks. Texts are GBK. Operations that send a record to the updater send it
// only while a channel exists; a record sent while no updater is connected waits in the channel.
class ILiveUpdate {
public:
    // Mode 0 opens the pipe server (as OpenPipeServer), mode 1 a pipe client; false for other
    // modes or when a channel exists.
    virtual bool OpenPipe(int32_t mode) = 0;
    // Starts the pipe port, the dispatcher window and the server channel; false when a channel
    // exists or the pipe cannot be served (another lobby serves it).
    virtual bool OpenPipeServer() = 0;
    // Shuts the pipe port down and closes and forgets the channel, when there is one.
    virtual void ClosePipe() = 0;
    // Whether the game's program exists in its folder under the program folder.
    virtual bool IsGameInstalled(const std::string& name) = 0;
    // The preferred server type: orders the update servers and is sent with each task.
    virtual void SetPreferredServerType(int32_t type) = 0;
    // Asks for an update of the lobby itself, installed by the updater after the lobby exits.
    virtual void UpdateLobby(int32_t mode, const std::string& version, const std::string& localPath,
                             const std::string& netPath, const std::string& tempPath, int32_t flags, int32_t stay) = 0;
    // The same with the default paths.
    virtual void UpdateLobbyDefault(int32_t mode, const std::string& version, int32_t flags, int32_t stay) = 0;
    // Starts (or joins) the update of a module and its required modules; a LiveUpdateResult. The
    // name is not used. Blocks while the description of a module the manifest lacks is fetched.
    virtual int32_t UpdateModule(const std::string& name, const std::string& key, int32_t force) = 0;
    // Records of the modules in progress that need an update and have no result yet.
    virtual int32_t GetPendingUpdateCount() = 0;
    // Loads the game manifest from its zip archive.
    virtual bool LoadManifest(const std::string& zipPath) = 0;
    // The installed version and checksum of a key from "config/versions.dat" (empty when not
    // listed); always true.
    virtual bool GetInstalledVersion(const std::string& key, std::string* version, std::string* checksum) = 0;
    // Discards the modules in progress without reporting them and tells the updater to close.
    virtual void CloseUpdater(int32_t value) = 0;
    // Places the updater's window (the arguments of SetWindowPos).
    virtual void SetUpdaterWindowPos(int32_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                     int32_t flags) = 0;
    // The owner's call-back; not owned.
    virtual void SetSink(ILiveUpdateSink* sink) = 0;
    // Appends an update server (the name stays empty).
    virtual void AddUpdateServer(const std::string& address, int32_t type, int32_t extra) = 0;
    // Whether "Update/Config.ini" announces a lobby package ([Update] VERSION not 0).
    virtual bool IsLobbyPackageReady() = 0;
    // Whether some program holds the running-updater lock (nothing in this system takes it).
    virtual bool IsUpdaterRunning() = 0;
    // Destroys the controller; the owner calls ClosePipe first.
    virtual void Release() = 0;
    // Key-case setting of the controller and its manifest; also sent to the updater.
    virtual void SetIgnoreKeyCase(int32_t ignoreCase) = 0;
    virtual void SendLobbyValue(int32_t value) = 0;
    virtual void SendLobbySignal() = 0;

protected:
    ~ILiveUpdate() = default;
};

// A new controller; null when memory runs out. Freed only by ILiveUpdate::Release.
ILiveUpdate* CreateLiveUpdate();
