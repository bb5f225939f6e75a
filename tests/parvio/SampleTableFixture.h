// A table window of the sample game against the test hall playing the sample game's server, with
// the built sample game (module, configuration, frame pieces, sounds) in a fixture program folder.
#pragma once

#include "LinkFixture.h"
#include "parvio/MainDlg.h"
#include "tools/testkit/TempProgramFolder.h"
#include "tools/fixtures/WinTestApp.h"
#include "tools/hallsim/FakeGameClient.h"
#include "tools/hallsim/SampleGameRole.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class SampleTableTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_keys = InstallTestKeys();
        m_hall = std::make_unique<hallsim::HallSim>(m_keys);
        m_role = std::make_unique<hallsim::SampleGameRole>(*m_hall);
        ASSERT_TRUE(m_hall->Start());
        std::filesystem::copy(std::string(HALL_DIR) + "/game/Sample", m_folder.Path() + "Sample",
                              std::filesystem::copy_options::recursive);
    }
    void TearDown() override
    {
        if (m_dialog)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        m_opponent.reset();
        m_hall.reset();
        SetDeploymentSettings(nullptr);
    }

    TempProgramFolder m_folder;
    hallsim::SimKeys m_keys;
    std::unique_ptr<hallsim::HallSim> m_hall;
    std::unique_ptr<hallsim::SampleGameRole> m_role;
    std::unique_ptr<CMainDlg> m_dialog;
    std::unique_ptr<hallsim::FakeGameClient> m_opponent;
};
