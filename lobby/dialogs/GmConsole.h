// What both game-master consoles share: the command record and its sender, the answer filter, the system boxes.
#pragma once

// UI thread only. The lobby core hands the answers over with a blocking send from a hand-off
// the link's dispatcher thread waits on, so a console never opens a box inside a delivery: it
// posts the box to itself and shows it once the delivery has returned.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <span>
#include <string>

#include "GmText.h"
#include "platform/win/Button.h"
#include "platform/win/Dialog.h"
#include "platform/win/DialogTemplate.h"

class CParvio;

class CGmConsole : public CDialog {
public:
    // The longest text a command carries (the answer's reader takes no more).
    static constexpr UINT kTextLimit = 254;
    // The boxes and buttons of the chat and game switches, the same in both consoles (the boxes'
    // bits come with each console's Switches).
    enum SwitchControl {
        kLobbyChat = 1146,
        kGameChat = 1147,
        kPrivateChat = 1148,
        kPropChat = 1149,
        kChatRefresh = 1151,
        kChatApply = 1150,
        kNoGame = 1159,
        kNoLookOn = 1160,
        kGameRefresh = 1152,
        kGameApply = 1153,
    };
    // The styles of the consoles' controls.
    static constexpr DWORD kButtonStyle = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    static constexpr DWORD kCheckStyle = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
    static constexpr DWORD kGroupStyle = BS_GROUPBOX | WS_VISIBLE;

    // The flag word's bit for each switch box.
    using FlagBoxes = std::span<const std::pair<int, int32_t>>;
    // A console's switch commands: the codes that read and set the chat and the game switches,
    // their boxes' bits and the question asked before a set.
    struct Switches {
        int32_t readChat, setChat, readGame, setGame;
        FlagBoxes chat, game;
        const char* question;
    };
    // A control's place in dialog units.
    struct Place {
        int x, y, cx, cy;
    };
    // Where a console puts its switch groups' controls, in their order: the chat group's frame, its
    // four boxes (lobby, game, private and prop chat), its refresh and apply buttons; the game
    // group's frame, its two boxes (no game, no looking on) and its refresh and apply buttons.
    using SwitchPlaces = std::array<Place, 12>;
    // A console's template in dialog units: its size, caption and controls, in the consoles' font;
    // the switch groups' controls come between the controls before and after them.
    static DialogTemplate ConsoleTemplate(const char* caption, int width, int height, std::vector<DialogControl> before,
                                          const SwitchPlaces& switches, const std::vector<DialogControl>& after);

    CGmConsole(UINT templateId, CParvio* client);

    // Fills and sends one command record (result -1); the code is awaited from then on, also when
    // nothing could be sent.
    void SendCommand(int32_t numberid, int32_t areaid, int32_t code, int32_t operand1, int32_t operand2,
                     int32_t operand3, const std::string& text);
    // The answer filter: true, once, for an answer to an awaited code.
    bool TakeAnswer(int32_t code);
    void Expect(int32_t code) { m_pending.insert(code); }
    bool IsAwaited(int32_t code) const { return m_pending.count(code) > 0; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // A click of a button other than OK and Cancel.
    virtual void OnButton(int id) = 0;
    // A click of a switch button: the read, or the set once the question is answered with OK,
    // through send (the code and the flag word); false for another button.
    bool RunSwitch(int id, const Switches& switches, const std::function<void(int32_t, int32_t)>& send);
    // The answer to a read of the switches ticks their boxes; false for another code.
    bool ShowSwitches(const GmCommandRecord& answer, const Switches& switches);
    // A box shown after the current delivery returns (OK, the type's icon).
    void PostBox(const std::string& text, UINT type = MB_OK);
    // The person's own action: a box at once. Confirm is true for OK.
    void ShowError(const char* text);
    bool Confirm(const std::string& text);
    // An answer the filter took: ResultCode::NoSuchPlayer (no such player), another failure, or
    // the console's success action.
    virtual void OnAnswer(const GmCommandRecord& answer) = 0;
    // The failure texts both consoles show; true when the result was a failure.
    bool ShowFailure(const GmCommandRecord& answer);
    std::string ItemText(int id) const;
    // Limits every edit of the ids to what a command's text holds.
    void LimitEdits(std::initializer_list<int> ids);
    // The command's flag word: bit values[i] for each ticked box ids[i].
    int32_t FlagsOf(FlagBoxes boxes) const;
    void SetFlags(int32_t flags, FlagBoxes boxes);

    CParvio* m_client;

private:
    std::set<int32_t> m_pending;  // the codes sent and not answered yet
    std::deque<std::pair<std::string, UINT>> m_boxes;
};

// The format filled with one value.
std::string FormatValue(const char* format, long value);
