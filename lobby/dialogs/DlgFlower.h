// The flower exchange of a room: the signed-in player's flowers traded at the rates the game server announced.
#pragma once

// UI thread only. The room makes it once and shows it on its flower command; the options come
// from the exchange text of the last room settings (18011) when the dialog starts. The lobby core
// calls OnResult with the reason of a 28205 answer while it is visible.

#include <memory>
#include <string>
#include <vector>

#include "ServiceDialog.h"
#include "controls/MessageDlg.h"
#include "controls/NumberEdit.h"
#include "platform/win/Image.h"

class CParvio;

// One offer: what is received (GBK name and the kind sent), and its rate.
struct FlowerExchangeOption {
    std::string name;
    int32_t kind = 0;
    int32_t flowersPerUnit = 0;
    int32_t amountPerUnit = 0;
};

// The offers of an exchange text ("name:kind:flowers:amount,..."); entries of another number of
// fields are skipped; at most three.
std::vector<FlowerExchangeOption> ParseExchangeOptions(const std::string& text);
// The flowers an exchange of n (typed) uses, whole units only; 0 when nothing can be exchanged:
// n not above 0 or above the flowers held, a rate of no amount, or no whole unit.
int32_t FlowersUsed(const FlowerExchangeOption& option, int32_t n, int32_t flowers);
// What n flowers buy at the option's rate (a rate of 0 flowers counts 1).
int64_t AmountFor(const FlowerExchangeOption& option, int32_t n);

class CDlgFlower : public CServiceDialog, public IMessageDlgSink {
public:
    enum { IDD = 199 };
    static constexpr int kConfirmExchange = 30;
    enum Control {
        kFlowers = 1175,
        kBeans = 1072,
        kFirstRadio = 1046,
        kFirstCount = 1031,
        kFirstAmount = 1176,
        kFirstRate = 1073
    };

    CDlgFlower(CParvio* client, CWnd* parent);
    ~CDlgFlower() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMessageResult(int result, int userValue) override;

    void OnResult(int32_t code);
    CMessageDlg* GetMessageDlg() const { return m_messageDlg.get(); }
    const std::vector<FlowerExchangeOption>& Options() const { return m_options; }

protected:
    void DrawContent(COffscreenDC* dc) override;
    void OnDestroy() override;

private:
    void LoadExchangeOptions();
    void ShowBalances();
    void OnCountChanged();
    void OnExchange();
    int32_t Count(int row) const;

    CParvio* m_client;
    CImage m_exchangePicture;
    CImage m_beansPicture;
    CImage m_charmPicture;
    std::vector<FlowerExchangeOption> m_options;
    CNumberEdit m_counts[3];  // the rows' count boxes
    std::unique_ptr<CMessageDlg> m_messageDlg;
    int32_t m_pendingFlowers = 0;
    int32_t m_pendingKind = 0;
};
