// The award dialog of a match: a translucent pop-up congratulating the player and listing the prizes.
#pragma once

#include <string>
#include <vector>

#include "ButtonGroup.h"
#include "TablePanels.h"
#include "platform/win/Bitmap.h"
#include "platform/win/Dialog.h"

// The empty pop-up template of the dialog.
constexpr UINT kResultTemplate = 134;

// A text field of the dialog (dialog coordinates).
struct ResultText {
    std::string text;
    CRect rect;
    UINT format = DT_WORDBREAK;
    COLORREF colour = RGB(255, 255, 255);
    HFONT font = nullptr;  // owned by the dialog
};

// What one award shows.
struct ResultTextSet {
    std::string greeting;
    std::vector<std::string> prizes;  // the first three are shown
    std::string best;
};

// UI thread only. Made hidden once by the table window, which fills and shows it for each award;
// button 1000, Enter and Escape hide it again. Its top 30 pixels drag it.
class CDlgResult : public CDialog, public IButtonClickSink, public IAwardDialog {
public:
    explicit CDlgResult(CWnd* parent = nullptr);
    ~CDlgResult() override;

    CWnd* Window() override { return this; }
    BOOL Create(CWnd* parent) override;
    BOOL OnInitDialog() override;
    // The background and the buttons' group text (first id 1000), named inside the resource folder.
    void Init(const std::string& backgroundName, const std::string& buttonText,
              const std::string& resourceFolder) override;
    // New texts and the current date; it neither shows nor repaints the dialog.
    void SetText(const ResultTextSet& texts);

    // The table window's side.
    void SetText(const std::string& greeting, const std::vector<std::string>& lines, const std::string& bestRank,
                 int32_t value) override;

    void OnButtonClick(int id) override;
    void OnOK() override { OnButtonClick(1000); }
    void OnCancel() override { OnButtonClick(1000); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The fields in drawing order: heading, prize caption, prizes 1-3, best result, date.
    const ResultText& Field(int index) const { return *Fields()[static_cast<size_t>(index)]; }
    CButtonGroup* Buttons() const { return m_buttons; }

    // "%04d年%02d月%02d日 %02d时%02d分" of the time at UTC+8.
    static std::string DateText(int64_t unixSeconds);

private:
    std::vector<const ResultText*> Fields() const;
    void Paint(CDC* dc);

    CBitmap m_background;
    CButtonGroup* m_buttons = nullptr;
    std::string m_folder;
    ResultText m_heading;
    ResultText m_caption;
    ResultText m_prizes[3];
    ResultText m_best;
    ResultText m_datetext;
};
