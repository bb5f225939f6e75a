// A game module for tests: writes every call of the host, in order, to calls.log beside itself.
#include "modules/include/GameModule.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string LogPath()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&LogPath), &info);
    std::string path = info.dli_fname ? info.dli_fname : "";
    return path.substr(0, path.rfind('/') + 1) + "calls.log";
}

void Record(const std::string& line)
{
    if (FILE* file = std::fopen(LogPath().c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

class CRecordingGame : public IGameWnd {
public:
    explicit CRecordingGame(IGameFrame* frame) : m_frame(frame) {}
    ~CRecordingGame() override
    {
        m_stop = true;
        if (m_sender.joinable())
            m_sender.join();
    }
    void Init(int matchid, int playmode, const char* gamename) override
    {
        Record("Init " + std::to_string(matchid) + " " + std::to_string(playmode) + " " + gamename);
#ifdef RECORDING_THREADED
        // Game data from a thread of the module's own, from its start on (the host allows any thread).
        m_sender = std::thread([this] {
            while (!m_stop) {
                m_frame->SendGameData("tick", 4);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
#endif
    }
    // "ECHO:<bytes>" sends the bytes back as game data.
    void OnGameData(const void* data, int len) override
    {
        const std::string text(static_cast<const char*>(data), static_cast<size_t>(len));
        Record("OnGameData " + text);
        if (text.rfind("ECHO:", 0) == 0)
            m_frame->SendGameData(text.data() + 5, static_cast<unsigned>(text.size() - 5));
    }
    void Close() override
    {
        Record("Close");
    }
    void MoveWindow(int x, int y, int cx, int cy) override
    {
        Record("MoveWindow " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
               std::to_string(cy));
    }
    void OnMatchInit(gamemodule::MatchInit record) override
    {
        Record("OnMatchInit " + std::string(record.waitmatch));
    }
    void OnSignUpNum(int signupnum) override
    {
        Record("OnSignUpNum " + std::to_string(signupnum));
    }
    void OnMatchStart() override
    {
        Record("OnMatchStart");
    }
    // The first pointer is the record itself: its match id is shown.
    void OnMatchStep(const char* a, const char* b, const char* c, const char* d, const char* e) override
    {
        int32_t matchid = 0;
        std::memcpy(&matchid, a, sizeof matchid);
        Record("OnMatchStep " + std::to_string(matchid) + "," + b + "," + c + "," + d + "," + e);
    }
    void OnChatMsg(int channel, const char* text) override
    {
        Record("OnChatMsg " + std::to_string(channel) + " " + text);
    }
    // Records of the lobby (18003, 18010) are shown as the hex of their first 32 bytes.
    void OnNotify(int code, const char* data, int len) override
    {
        std::string shown = data ? data : "null";
        if (data && code >= 18000) {
            shown.clear();
            char pair[3];
            for (int i = 0; i < 32; ++i) {
                std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(data[i]));
                shown += pair;
            }
        }
        Record("OnNotify " + std::to_string(code) + " " + shown + " " + std::to_string(len));
    }
    void OnActivate(UINT, CWnd*, BOOL) override {}

private:
    IGameFrame* m_frame;
    std::atomic<bool> m_stop{false};
    std::thread m_sender;
};

__attribute__((destructor)) void RecordUnload()
{
    Record("Unload");
}

}  // namespace

extern "C" {

// The contract this module was built against; another number stands for a module of another version.
int32_t GameModuleVersion()
{
#ifdef RECORDING_VERSION
    return RECORDING_VERSION;
#else
    return kGameModuleVersion;
#endif
}

IGameWnd* CreateGameWnd(CWnd*, IGameFrame* frame)
{
    Record("Create");
#ifdef RECORDING_NULL_CREATE
    (void)frame;
    return nullptr;
#else
    return new CRecordingGame(frame);
#endif
}

#ifndef RECORDING_NO_DESTROY
void DestroyGameWnd(IGameWnd* wnd)
{
    Record("Destroy");
    delete wnd;
}
#endif
}
