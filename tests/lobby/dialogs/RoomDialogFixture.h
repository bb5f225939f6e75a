// The room dialogs' test fixture: the account dialogs' program folder and player, a room's
// game-server client on a fake link that keeps every message, and the system box scripted.
#pragma once

#include "AccountDialogFixture.h"

#include <deque>

#include "lobby/clients/Parvio.h"
#include "platform/win/MessageBox.h"
#include "tests/common/protocol/FakeIndirConnect.h"

// Little-endian wire bytes as the message stream writes them.
struct WireBytes {
    std::vector<uint8_t> bytes;

    WireBytes& I32(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        return *this;
    }
    // A text of at most 254 bytes: its length in one byte, then the bytes.
    WireBytes& Text(const std::string& text)
    {
        bytes.push_back(static_cast<uint8_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
};

class RoomDialogTest : public AccountDialogTest {
protected:
    static constexpr int32_t kMatchId = 2001;

    void SetUp() override
    {
        AccountDialogTest::SetUp();
        client.SetConnection(&link);
        client.OnConnect(true);
        SetMessageBoxOverride([this](HWND, const std::string& text, const std::string&, UINT type) {
            boxes.push_back(text);
            if (!(type & MB_OKCANCEL) || answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxOverride(nullptr);
        AccountDialogTest::TearDown();
    }

    // The text of a dialog's own message box when it shows, which then closes; empty otherwise.
    static std::string BoxText(CMessageDlg* box)
    {
        if (!box || !box->IsWindowVisible())
            return "";
        const std::string text = box->GetText();
        box->ShowWindow(SW_HIDE);
        return text;
    }
    // The messages sent since the last call.
    std::vector<FakeIndirConnect::Sent> Sent() { return link.TakeSent(); }

    FakeIndirConnect link;
    CParvio client{kMatchId};
    std::vector<std::string> boxes;  // every system box shown, in order
    std::deque<int> answers;  // the answers to OK/Cancel boxes, OK once they run out
};
