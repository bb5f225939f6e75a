// The room panels' fixture: a program folder with the default skin and a string table, a parent
// window that records what reaches it, tooltip texts and shots.
#pragma once

#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/skingen/DefaultSkin.h"

#include "foundation/config/GlobalConfig.h"
#include "foundation/util/LocalPlayer.h"
#include "platform/win/ToolTipCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <string>

class PanelTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(WriteDefaultSkin(m_folder.Path() + "resource/"));
        m_folder.WriteFile("stringtable.dat",
                           "config = { areaid = 1, mainsite = \"http://hall.example/\", hall = { "
                           "vipprivilege = \"http://hall.example/vip\", "
                           "tobevip = \"http://hall.example/join\" } }\n");
        ASSERT_TRUE(CGlobalConfig::Load());
        ASSERT_TRUE(m_parent.CreateTop(CRect(0, 0, 400, 200), WS_VISIBLE));
        m_saved = g_localPlayer.GetSelf();
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        g_localPlayer.SetSelf(m_saved);
    }

    std::string Resource(const std::string& name) const { return m_folder.Path() + "resource/" + name; }

    // The text of the tool on the whole window; empty when the window has no tool.
    static std::string TipText(CToolTipCtrl& tip, CWnd* tool)
    {
        char text[1024] = {};
        TOOLINFOA info{};
        info.cbSize = sizeof info;
        info.uFlags = TTF_IDISHWND;
        info.hwnd = tool->GetSafeHwnd();
        info.uId = reinterpret_cast<uintptr_t>(tool->GetSafeHwnd());
        info.lpszText = text;
        tip.SendMessage(TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&info));
        return text;
    }

    // Saves the picture under build/shots/rooms/.
    static void SaveShot(const QImage& shot, const char* name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + "/../shots/rooms";
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + "/" + name)) << name;
    }

    TempProgramFolder m_folder;
    CRecorderWnd m_parent;
    RoomPlayer m_saved;
};
