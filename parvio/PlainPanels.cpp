// The default factory of the table window's panels and pop-ups.
#include "TablePanels.h"

#include "AdvertWnd.h"
#include "ChatWnd.h"
#include "DlgResult.h"
#include "InputDlg.h"
#include "PlayerListWnd.h"
#include "PropGrid.h"
#include "SetDlg.h"
#include "TipDlg.h"

namespace {

// Builds the table window's panels and pop-ups behind their interfaces, so that a caller holding
// an ITablePanelFactory need not name a concrete window class. Each call makes a new object and
// passes its ownership to the caller; the factory itself holds no state.
class CTablePanelFactory : public ITablePanelFactory {
public:
    std::unique_ptr<IChatPanel> MakeChatPanel() override { return std::make_unique<CChatWnd>(); }
    std::unique_ptr<IAdvertPanel> MakeAdvertPanel() override { return std::make_unique<CAdvertWnd>(); }
    std::unique_ptr<IPropPanel> MakePropPanel() override { return std::make_unique<CPropGrid>(); }
    std::unique_ptr<IPlayerPanel> MakePlayerPanel() override { return std::make_unique<CPlayerListWnd>(); }
    std::unique_ptr<ISettingsDialog> MakeSettingsDialog() override { return std::make_unique<CSetDlg>(); }
    std::unique_ptr<ITipPopup> MakeTipPopup() override { return std::make_unique<CTipDlg>(); }
    std::unique_ptr<IInputPopup> MakeInputPopup() override { return std::make_unique<CInputDlg>(); }
    std::unique_ptr<IAwardDialog> MakeAwardDialog() override { return std::make_unique<CDlgResult>(); }
};

}  // namespace

ITablePanelFactory& DefaultTablePanels()
{
    // Built on the first call and shared by later ones, so callers keep a reference and must not
    // delete it.
    static CTablePanelFactory factory;
    return factory;
}
