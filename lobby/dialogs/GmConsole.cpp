// What both game-master consoles share: the command record and its sender, the answer filter, the system boxes.
#include "GmConsole.h"

#include <cstdio>
#include <cstring>

#include "ServiceRecords.h"
#include "common/protocol/ResultCode.h"
#include "lobby/clients/Parvio.h"
#include "platform/win/Button.h"
#include "platform/win/Edit.h"
#include "platform/win/MessageBox.h"
#include "platform/win/PaintDC.h"
#include "platform/win/SysColors.h"
#include "lobby/core/LobbyMessages.h"

// Commands go out as fixed records whose codes are remembered in m_pending, and an answer reaches
// the derived console only while its code is still there. WindowProc ties this together: it
// filters answers, opens queued boxes and passes button clicks to OnButton. A failure met during a
// delivery is queued by PostBox and opens on a later message. The switch helpers turn ticked boxes
// into one flag word and back, with the codes and bits taken from the caller's Switches.
CGmConsole::CGmConsole(UINT templateId, CParvio* client) : CDialog(templateId, nullptr), m_client(client) {}

void CGmConsole::SendCommand(int32_t numberid, int32_t areaid, int32_t code, int32_t operand1, int32_t operand2,
                             int32_t operand3, const std::string& text)
{
    GmCommandRecord record;
    // Clears the whole record first, so that padding and unused text bytes do not send stack
    // contents.
    std::memset(&record, 0, sizeof record);
    record.code = code;
    // ShowFailure reads 0 as success, so a record that still holds -1 cannot pass for a successful
    // answer.
    record.result = -1;
    record.numberid = numberid;
    record.areaid = areaid;
    record.operand1 = operand1;
    record.operand2 = operand2;
    record.operand3 = operand3;
    CopyField(record.text, text, kTextLimit);
    // Entered before the send, so the answer cannot arrive ahead of its code. The set holds a code
    // once: two sends before an answer leave one entry, and the first answer uses it up.
    m_pending.insert(code);
    if (m_client)
        m_client->SendProtocol<GameMsgId::GmCommand>(record);
}

bool CGmConsole::TakeAnswer(int32_t code)
{
    // Erasing returns 1 or 0, so the test and the removal are a single step.
    return m_pending.erase(code) > 0;
}

LRESULT CGmConsole::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LobbyMessage::kGmCommandResult: {
        // The record belongs to the sender, which waits for this call to return; OnAnswer must
        // copy whatever it wants to keep. A null pointer is dropped before the filter, so no
        // awaited code is lost.
        const auto* answer = reinterpret_cast<const GmCommandRecord*>(lParam);
        if (answer && TakeAnswer(answer->code))
            OnAnswer(*answer);
        return 0;
    }
    case LobbyMessage::kGmShowBox:
        if (!m_boxes.empty()) {
            // Copied and removed before the box opens: the box runs its own message loop, where
            // the next kGmShowBox can enter here again and must find the next entry at the front.
            const auto [text, type] = m_boxes.front();
            m_boxes.pop_front();
            AfxMessageBox(text.c_str(), type);
        }
        return 0;
    // Reports the background as erased, because WM_PAINT fills the whole client area itself.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT: {
        // The dialog face under every control, group boxes included.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, GetSysColor(COLOR_3DFACE));
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            break;
        // OK and Cancel, which Enter and Esc also produce, only hide the window. Awaited codes and
        // queued boxes survive, and answers are still handled while it is hidden.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            ShowWindow(SW_HIDE);
        else
            OnButton(LOWORD(wParam));
        return 0;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

DialogTemplate CGmConsole::ConsoleTemplate(const char* caption, int width, int height,
                                           std::vector<DialogControl> before, const SwitchPlaces& switches,
                                           const std::vector<DialogControl>& after)
{
    constexpr DWORD kGroup = kGroupStyle, kCheck = kCheckStyle, kButton = kButtonStyle;
    const struct {
        int id;
        const char* text;
        DWORD style;
    } kSwitchControls[] = {
        {0, "聊天行为控制", kGroup},         {kLobbyChat, "禁止大厅聊天", kCheck}, {kGameChat, "禁止游戏聊天", kCheck},
        {kPrivateChat, "禁止私聊", kCheck},  {kPropChat, "禁止道具聊天", kCheck},  {kChatRefresh, "刷新", kButton},
        {kChatApply, "执行", kButton},       {0, "游戏行为控制", kGroup},          {kNoGame, "禁止游戏", kCheck},
        {kNoLookOn, "禁止旁观游戏", kCheck}, {kGameRefresh, "刷新", kButton},      {kGameApply, "执行", kButton},
    };
    // Checks the number of rows only. Their order must match the places by hand, since row i is
    // paired with switches[i].
    static_assert(std::size(kSwitchControls) == std::tuple_size_v<SwitchPlaces>);
    std::vector<DialogControl> controls = std::move(before);
    for (size_t i = 0; i < switches.size(); ++i) {
        const auto& [id, text, style] = kSwitchControls[i];
        const Place& at = switches[i];
        controls.push_back({"Button", id, text, style, at.x, at.y, at.cx, at.cy});
    }
    controls.insert(controls.end(), after.begin(), after.end());
    return {.width = width,
            .height = height,
            .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
            .caption = caption,
            .controls = std::move(controls),
            .dialogUnits = true,
            .font = "宋体",
            .fontPoints = 9};
}

bool CGmConsole::RunSwitch(int id, const Switches& switches, const std::function<void(int32_t, int32_t)>& send)
{
    switch (id) {
    case kChatRefresh:
        send(switches.readChat, 0);
        return true;
    case kChatApply:
        // A declined question still returns true, because the click was handled. The boxes are
        // read after the OK, not before the question.
        if (Confirm(switches.question))
            send(switches.setChat, FlagsOf(switches.chat));
        return true;
    case kGameRefresh:
        send(switches.readGame, 0);
        return true;
    case kGameApply:
        if (Confirm(switches.question))
            send(switches.setGame, FlagsOf(switches.game));
        return true;
    default:
        return false;
    }
}

bool CGmConsole::ShowSwitches(const GmCommandRecord& answer, const Switches& switches)
{
    const int32_t code = answer.code;
    // Answers to the set codes are left to the caller. The result is not looked at here, so a
    // failed read has to be sorted out with ShowFailure first.
    if (code != switches.readChat && code != switches.readGame)
        return false;
    SetFlags(answer.operand1, code == switches.readChat ? switches.chat : switches.game);
    return true;
}

void CGmConsole::PostBox(const std::string& text, UINT type)
{
    // Queued before the message is posted; each message then shows one entry, oldest first.
    m_boxes.emplace_back(text, type);
    PostMessage(LobbyMessage::kGmShowBox);
}

void CGmConsole::ShowError(const char* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

bool CGmConsole::Confirm(const std::string& text)
{
    return AfxMessageBox(text.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

bool CGmConsole::ShowFailure(const GmCommandRecord& answer)
{
    const int32_t result = answer.result;
    if (result == 0)
        return false;
    if (result == ResultCode::NoSuchPlayer) {
        char text[128];
        std::snprintf(text, sizeof text, "执行操作的用户 %ld 不存在，请仔细核对后，再进行操作",
                      static_cast<long>(answer.numberid));
        PostBox(text);
    } else {
        PostBox(FormatValue("执行操作失败，错误代码 = %ld", result), MB_OK | MB_ICONERROR);
    }
    return true;
}

std::string CGmConsole::ItemText(int id) const
{
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CGmConsole::LimitEdits(std::initializer_list<int> ids)
{
    for (int id : ids)
        SendDlgItemMessage(id, EM_LIMITTEXT, kTextLimit, 0);
}

int32_t CGmConsole::FlagsOf(FlagBoxes boxes) const
{
    // Adding works like OR as long as no bit is listed twice: with bits 1, 2 and 4 and the first
    // and third boxes ticked, the word is 5.
    int32_t flags = 0;
    for (const auto& [id, bit] : boxes)
        if (IsDlgButtonChecked(id))
            flags += bit;
    return flags;
}

void CGmConsole::SetFlags(int32_t flags, FlagBoxes boxes)
{
    // Boxes whose bit is clear are unticked too, so the old state does not linger: 5 ticks bits 1
    // and 4 and clears 2.
    for (const auto& [id, bit] : boxes)
        CheckDlgButton(id, (flags & bit) ? BST_CHECKED : BST_UNCHECKED);
}

std::string FormatValue(const char* format, long value)
{
    // The format must hold exactly one %ld. Text beyond 255 bytes is cut.
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
