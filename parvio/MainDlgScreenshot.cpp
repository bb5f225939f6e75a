// The table window's screenshot command: the day folder, the shot with the game's logo, the chat line.
#include "MainDlg.h"

#include <filesystem>

#include "ScreenShot.h"
#include "foundation/base/Log.h"
#include "foundation/util/PathUtil.h"

// The shot lands below the current directory: the lobby starts the game client in the folder the
// game client is in, the game folder, which also holds each game's own folder (its logo).
void CMainDlg::TakeScreenshot()
{
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string current = CScreenShot::GetCurrentFolder();
    const std::string folder = ScreenshotFolder(local);
    std::error_code error;
    std::filesystem::create_directory(NativePath(current + "/screen"), error);
    std::filesystem::create_directory(NativePath(current + "/" + folder), error);
    const std::string output = ScreenshotFile(folder, local);
    const std::string logo = m_args.gamename + "/resource/logo.bmp";
    CScreenShot shot;
    if (!shot.Take(window, logo, output, client.Width() - 215, client.Height() - 150, 125)) {
        LogFormat(LOG_ERROR, "CMainDlg::TakeScreenshot %s not written", output.c_str());
        return;
    }
    AddChatText("系统提示,截图已保存为:\r" + current + "/" + output, RGB(255, 208, 74));
}
