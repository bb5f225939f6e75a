// A game module for tests: writes every call of the host, in order, to calls.log beside itself.
#include "parvio/game_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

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
    void Init(int matchid, int playmode, const char* gamename) override
    {
        Record("Init " + std::to_string(matchid) + " " + std::to_string(playmode) + " " + gamename);
    }
    void OnGameData(const void* data, int len) override
    {
        Record("OnGameData " + std::string(static_cast<const char*>(data), static_cast<size_t>(len)));
    }
    void Close() override { Record("Close"); }
    void MoveWindow(int x, int y, int cx, int cy) override
    {
        Record("MoveWindow " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
               std::to_string(cy));
    }
    void OnMatchInit(MatchInit record) override { Record("OnMatchInit " + std::string(record.waitmatch)); }
    void OnSignUpNum(int signupnum) override { Record("OnSignUpNum " + std::to_string(signupnum)); }
    void OnMatchStart() override { Record("OnMatchStart"); }
    void OnMatchStep(const char* a, const char* b, const char* c, const char* d, const char* e) override
    {
        Record(std::string("OnMatchStep ") + a + "," + b + "," + c + "," + d + "," + e);
    }
    void OnChatMsg(int channel, const char* text) override { Record("OnChatMsg " + std::to_string(channel) + " " + text); }
    void OnNotify(int code, const char* data, int len) override
    {
        Record("OnNotify " + std::to_string(code) + " " + (data ? data : "null") + " " + std::to_string(len));
    }
    void OnActivate(UINT, CWnd*, BOOL) override {}

private:
    IGameFrame* m_frame;
};

__attribute__((destructor)) void RecordUnload()
{
    Record("Unload");
}

}  // namespace

extern "C" {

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
