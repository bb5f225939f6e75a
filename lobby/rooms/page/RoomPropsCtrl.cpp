// The props bar of a room window: prop buttons in two rows, the second switching between two sets.
#include "RoomPropsCtrl.h"

#include "controls/ResourceFolder.h"
#include "foundation/util/FieldText.h"
#include "foundation/util/LocalPlayer.h"
#include "lobby/clients/PropTable.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"

#include <cstring>
#include <utility>

namespace {

// Draws a bar of fourteen picture buttons and lets two sets of four share the same places in its
// second row. The constructor registers the dialog's size, and OnInitDialog loads the pictures,
// creates the buttons, shows the large set and fills the tooltips. Button presses arrive in
// WindowProc as messages and go to OnButtonDown, which either switches the set or passes the press
// to the parent. The button table ties it together: entry i describes button i, and the other
// methods look buttons up by id.
constexpr int kFirstLeft = 115, kFirstRight = 116, kSecondLeft = 117, kSecondRight = 118;
// ShowPage uses what Button returns for these ids without a null check, so each id here must also
// stand in kButtons.
constexpr int kSmallIds[] = {1010, 1011, 1012, 1013};
constexpr int kLargeIds[] = {1020, 1021, 1022, 1023};
// Which mall item each button's tooltip describes, in the order the tools are added.
constexpr std::pair<int32_t, int> kTooltipItems[] = {{1003, 119},  {1004, 120},  {1023, 1023}, {1013, 1013},
                                                     {1022, 1022}, {1012, 1012}, {1021, 1021}, {1011, 1011},
                                                     {1020, 1020}, {1010, 1010}};

}  // namespace

// The last eight entries are two sets at equal positions: 1013 and 1023, for example, both sit at
// (76, 46). ShowPage must therefore keep one set hidden. An entry's index is also its index in
// m_buttons, so both arrays need the same length.
const std::array<CRoomPropsCtrl::ButtonSpec, 14> CRoomPropsCtrl::kButtons = {{
    {kFirstLeft, "Prop/btn_left.png", 55, 14, 11, 19},
    {kFirstRight, "Prop/btn_right.png", 254, 14, 11, 19},
    {kSecondLeft, "Prop/btn_left.png", 55, 55, 11, 19},
    {kSecondRight, "Prop/btn_right.png", 254, 55, 11, 19},
    {119, "Prop/btn_cleanscore.png", 76, 6, 34, 34},
    {120, "Prop/btn_findplayer.png", 121, 6, 34, 34},
    {1013, "Prop/btn_sdiamond.png", 76, 46, 34, 34},
    {1012, "Prop/btn_sgold.png", 121, 46, 34, 34},
    {1011, "Prop/btn_ssliver.png", 165, 46, 34, 34},
    {1010, "Prop/btn_scopper.png", 210, 46, 34, 34},
    {1023, "Prop/btn_bdiamond.png", 76, 46, 34, 34},
    {1022, "Prop/btn_bgold.png", 121, 46, 34, 34},
    {1021, "Prop/btn_bsliver.png", 165, 46, 34, 34},
    {1020, "Prop/btn_bcopper.png", 210, 46, 34, 34},
}};

// The template has to be registered before the window can be created from IDD. Its 275 by 86 is
// the size the bar keeps if the background picture fails to load.
CRoomPropsCtrl::CRoomPropsCtrl() : CPanelDialog(IDD)
{
    DialogTemplate bar;
    bar.width = 275;
    bar.height = 86;
    bar.style = WS_CHILD;
    RegisterDialogTemplate(IDD, bar);
}

CRoomPropsCtrl::~CRoomPropsCtrl()
{
    // Destroys the window while this object and its members still exist, so WM_DESTROY can reach
    // this class's WindowProc and take the tooltip down.
    DestroyWindow();
}

BOOL CRoomPropsCtrl::OnInitDialog()
{
    CPanelDialog::OnInitDialog();
    LoadImageFile(&m_bkImage, (ResourceFolder() + "Prop/bkgnd.png").c_str(), true);
    LoadImageFile(&m_frameImage, (ResourceFolder() + "Prop/propframe.png").c_str(), true);
    if (!m_bkImage.IsNull())
        SetWindowPos(nullptr, 0, 0, m_bkImage.GetWidth(), m_bkImage.GetHeight(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The order matters: ShowPage and UpdateTooltips need the created buttons, and UpdateTooltips
    // returns at once while the tooltip has no window.
    CreateButtons();
    ShowPage(kLargePage);
    m_tooltip.Create(this);
    UpdateTooltips();
    return TRUE;
}

void CRoomPropsCtrl::CreateButtons()
{
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonSpec& spec = kButtons[i];
        m_buttons[i].Create(this, spec.id);
        m_buttons[i].SetImage((ResourceFolder() + spec.image).c_str());
        m_buttons[i].MoveWindow(spec.x, spec.y, spec.width, spec.height);
    }
}

// Gives nullptr for an id that is not in the table.
CXpButtonEx* CRoomPropsCtrl::Button(int id)
{
    for (size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].id == id)
            return &m_buttons[i];
    return nullptr;
}

void CRoomPropsCtrl::ShowPage(int page)
{
    for (int id : kLargeIds)
        Button(id)->ShowWindow(page == kLargePage ? SW_SHOW : SW_HIDE);
    for (int id : kSmallIds)
        Button(id)->ShowWindow(page == kSmallPage ? SW_SHOW : SW_HIDE);
    m_page = page;
}

LRESULT CRoomPropsCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_XPBUTTON_DOWN:
        OnButtonDown(wParam, lParam);
        return 1;
    case WM_DESTROY: {
        // The base class handles the message first; its result is kept so that the tooltip's
        // window can be destroyed before returning.
        const LRESULT result = CPanelDialog::WindowProc(message, wParam, lParam);
        if (m_tooltip.GetSafeHwnd())
            m_tooltip.DestroyWindow();
        return result;
    }
    default:
        break;
    }
    return CPanelDialog::WindowProc(message, wParam, lParam);
}

// The second row's arrows switch its set here; every other press is the room window's.
void CRoomPropsCtrl::OnButtonDown(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(wParam);
    // With just two sets, either arrow means the other set. The first row's arrows (115, 116) are
    // not handled here and go to the parent like the props.
    if (id == kSecondLeft || id == kSecondRight) {
        ShowPage(m_page == kLargePage ? kSmallPage : kLargePage);
        return;
    }
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_XPBUTTON_DOWN, wParam, lParam);
}

// Starts from an empty tooltip each time, so a button whose item is not in the mall table for this
// area ends up without one. Call it again after the table or the local player's area has changed.
void CRoomPropsCtrl::UpdateTooltips()
{
    if (!m_tooltip.GetSafeHwnd())
        return;
    m_tooltip.RemoveAllTools();
    const int32_t areaid = g_localPlayer.GetSelf().areaid;
    // Item and button numbers differ for the first two pairs only: item 1003 describes button 119,
    // and 1004 button 120.
    for (const auto& [itemid, buttonId] : kTooltipItems) {
        PropInfo item;
        if (!g_mallprop.Get(MakePropKey(itemid, areaid), &item))
            continue;
        m_tooltip.AddTool(Button(buttonId), FieldText(item.desc), kPanelTooltipStyle);
    }
}

void CRoomPropsCtrl::DrawPanel(CDC* dc)
{
    if (!m_bkImage.IsNull())
        m_bkImage.AlphaBlend(dc, 0, 0);
    if (!m_frameImage.IsNull()) {
        // The frames stand 9 pixels apart, starting one pixel left of and above the first prop
        // button. A frame 36 wide would give a step of 45 and left edges at 75, 120, 165 and 210.
        const int step = m_frameImage.GetWidth() + 9;
        for (int k = 0; k < 4; ++k) {
            m_frameImage.AlphaBlend(dc, 75 + k * step, 5);
            m_frameImage.AlphaBlend(dc, 75 + k * step, 46);
        }
    }
}
