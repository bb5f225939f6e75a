// A stand-in for the updater program: connects to the lobby's pipe, logs what it gets, answers tasks.
//
// Settings come from the environment the lobby passes on:
//   HALL_FAKE_UPDATER_LOG      file that gets one line per event, fields separated by "|":
//                              "start|<working folder>|<own program file>|<pid>", "hello", then per record
//                              its id and fields (12817 address|type|extra; 12818 serverType|key|
//                              name|local|net|temp; 12820 serverType|name|key|local|net|temp|mode|
//                              flags|stay|version|lobbyPath; 12822 value; 12823 six values;
//                              12824 value), and "closed" when the pipe breaks.
//   HALL_FAKE_UPDATER_ANSWERS  "key=status,key=status": each 12818 for a listed key is answered
//                              with 12819 of that status; other keys get no answer.
// 12822 makes it close its end and exit, as the updater does; so does a broken pipe, and 30 s
// without one.
#include "tests/common/pipe/PipeTestEndpoint.h"

#include "common/pipe/LobbyUpdaterMessage.h"
#include "common/pipe/PipePort.h"
#include "platform/win/WinApp.h"
#include "tools/testkit/EventDeadline.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

void LogLine(const std::string& line)
{
    const std::string path = Env("HALL_FAKE_UPDATER_LOG");
    if (path.empty())
        return;
    std::ofstream out(path, std::ios::app);
    out << line << "\n";
}

std::map<std::string, int32_t> Answers()
{
    std::map<std::string, int32_t> answers;
    std::stringstream list(Env("HALL_FAKE_UPDATER_ANSWERS"));
    std::string item;
    while (std::getline(list, item, ',')) {
        const size_t equals = item.find('=');
        if (equals != std::string::npos)
            answers[item.substr(0, equals)] = std::atoi(item.c_str() + equals + 1);
    }
    return answers;
}

template <class... Fields> std::string Join(const Fields&... fields)
{
    std::ostringstream out;
    ((out << fields << "|"), ...);
    std::string line = out.str();
    line.pop_back();
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto& app = *new QApplication(argc, argv);
    WinLayerInit();
    char cwd[4096] = "";
    char self[4096] = "";
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    self[n > 0 ? n : 0] = 0;
    LogLine(Join("start", getcwd(cwd, sizeof(cwd)) ? cwd : "", self, getpid()));
    if (!PipePortStart("Quarn.Update.Client"))
        return 2;
    const std::map<std::string, int32_t> answers = Answers();
    int exitCode = 4;
    {
        CPipeTestEndpoint endpoint;
        endpoint.onEvent = [&](const CPipeTestEndpoint::Event& event) {
            if (event.message == WM_PIPE_HELLO) {
                LogLine("hello");
                return;
            }
            if (event.message == WM_PIPE_CLOSED) {
                LogLine("closed");
                exitCode = 3;
                app.quit();
                return;
            }
            const std::string& body = event.body;
            LobbyUpdaterHead head;
            if (!ReadLobbyUpdaterHead(body.data(), body.size(), &head))
                return;
            AddUpdateServerMessage server;
            StartTaskMessage task;
            UpdateAfterExitMessage lobby;
            SetWindowPosMessage pos;
            int32_t value = 0;
            if (ReadAddUpdateServer(body.data(), body.size(), &server)) {
                LogLine(Join(head.id, server.address, server.type, server.extra));
            } else if (ReadStartTask(body.data(), body.size(), &task)) {
                LogLine(
                    Join(head.id, task.serverType, task.key, task.name, task.localPath, task.netPath, task.tempPath));
                auto answer = answers.find(task.key);
                if (answer != answers.end())
                    endpoint.Send([&] {
                        const std::vector<uint8_t> bytes = WriteTaskStatus(
                            TaskStatusMessage{task.key, task.name, answer->second, "done"});
                        return std::string(bytes.begin(), bytes.end());
                    }());
            } else if (ReadUpdateAfterExit(body.data(), body.size(), &lobby)) {
                LogLine(Join(head.id, lobby.serverType, lobby.name, lobby.key, lobby.localPath, lobby.netPath,
                             lobby.tempPath, lobby.mode, lobby.flags, lobby.stay, lobby.version, lobby.lobbyPath));
            } else if (ReadSetWindowPos(body.data(), body.size(), &pos)) {
                LogLine(Join(head.id, pos.insertAfter, pos.x, pos.y, pos.cx, pos.cy, pos.flags));
            } else if (ReadValueMessage(body.data(), body.size(), head.id, &value)) {
                LogLine(Join(head.id, value));
                if (head.id == MSG_CLOSE_UPDATER) {
                    endpoint.CloseChannel();
                    exitCode = 0;
                    app.quit();
                }
            } else {
                LogLine(std::to_string(head.id));
            }
        };
        // The lobby serves the pipe before it starts us; a server end being made anew may take a moment.
        EventDeadline waited(5000);
        while (!endpoint.Open(PIPE_MODE_CLIENT)) {
            if (waited.Passed()) {
                LogLine("no-pipe");
                PipePortShutdown();
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A test that has gone leaves no helper behind: its span, as a loaded machine counts it.
        EventDeadline life(30000);
        QTimer lifeCheck;
        QObject::connect(&lifeCheck, &QTimer::timeout, &app, [&] {
            if (life.Passed())
                app.quit();
        });
        lifeCheck.start(500);
        app.exec();
    }
    PipePortShutdown();
    return exitCode;
}
