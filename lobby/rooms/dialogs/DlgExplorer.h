// The web-page dialog: one page under a caption, optionally closing itself after a count-down.
#pragma once

// UI thread only. The opener runs it modally and destroys it afterwards. Enter and Escape do not
// close it; the close button and the end of the count-down do. The page is the browser layer's
// (http and https only).

#include <memory>
#include <string>

#include "controls/ButtonBar.h"
#include "controls/ButtonClickSink.h"
#include "controls/Explorer.h"
#include "controls/SkinDialog.h"

class CDlgExplorer : public CSkinDialog, public IButtonClickSink {
public:
    enum { IDD = 139 };
    static constexpr UINT kBrowserId = 1001;
    static constexpr UINT kCountDownTimer = 1;
    static constexpr int kCloseButton = 1000;
    static constexpr int32_t kMaxSeconds = 180;

    // Seconds 0 (or less) never close the dialog by itself; more than 180 count as 180.
    CDlgExplorer(const std::string& caption, const std::string& address, int32_t seconds, CWnd* parent);
    ~CDlgExplorer() override;

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnButtonClick(int id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::string& GetCaption() const { return m_title; }
    int32_t GetSecondsLeft() const { return m_seconds; }
    CExplorer& GetBrowser() { return m_browser; }

private:
    void ShowCountDown(int32_t seconds);
    void OnTimer();

    std::string m_baseCaption;
    std::string m_address;
    int32_t m_seconds;
    CExplorer m_browser;
    std::unique_ptr<IButtonBar> m_closeBar;
};
