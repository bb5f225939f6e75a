// The award dialog of a match: a translucent pop-up congratulating the player and listing the prizes.
#include "DlgResult.h"

#include <cstdio>
#include <ctime>

#include "ConfigValues.h"
#include "DlgMessage.h"
#include "GameHelpers.h"
#include "PopupRegion.h"
#include "foundation/base/Clock.h"
#include "foundation/base/Log.h"
#include "platform/draw/DrawingHelpers.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Font.h"

namespace {

// Keeps each line of the dialog as a field with its own text, place, colour and font, and paints
// them over a bitmap when the background is erased. OnInitDialog lays the fields out and gives
// them starting texts, so SetText has to come after Create or its texts would be overwritten.
// Fields() is the shared list behind painting, indexed access and the release of the fonts.
// SetText changes words only and leaves the layout as it was.
constexpr COLORREF kBrown = RGB(111, 55, 38);
constexpr COLORREF kOrange = RGB(255, 59, 0);

// Sets every member of a field. The field owns a raw font handle, so the previous one is deleted
// before it is replaced; a failed creation leaves null, which Paint accepts.
void SetField(ResultText* field, const std::string& text, const CRect& rect, UINT format, COLORREF colour,
              const char* font)
{
    field->text = text;
    field->rect = rect;
    field->format = format;
    field->colour = colour;
    if (field->font)
        ::DeleteObject(field->font);
    field->font = CreateFontFromSpec(font);
}

}  // namespace

CDlgResult::CDlgResult(CWnd* parent) : CDialog(kResultTemplate, parent)
{
    DialogTemplate box;
    box.style = WS_POPUP | WS_SYSMENU;
    RegisterDialogTemplate(kResultTemplate, box);
}

CDlgResult::~CDlgResult()
{
    ReleaseButtonGroup(m_buttons);
    m_buttons = nullptr;
    // The handles have no owning wrapper, so they are freed here. A field missing from Fields()
    // would leak its font and would not be painted either.
    for (const ResultText* field : Fields())
        if (field->font)
            ::DeleteObject(field->font);
}

BOOL CDlgResult::Create(CWnd* parent)
{
    return CDialog::Create(kResultTemplate, parent);
}

BOOL CDlgResult::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(0, 220, LWA_ALPHA);
    // The heading and the best result hold sample wording until SetText replaces it; the caption
    // is the one text SetText leaves alone.
    SetField(&m_heading, "恭喜[belmarou]，在比赛中获得冠军", CRect(35, 92, 365, 120), DT_WORDBREAK, kBrown,
             "宋体,14,1");
    SetField(&m_caption, "奖品如下：", CRect(35, 120, 365, 134), DT_LEFT, kBrown, "宋体,14,1");
    // Rows are 14 pixels high and 20 apart: tops at 142, 162 and 182, the last ending at 196,
    // above the best result at 210. Their empty texts are skipped in Paint.
    for (int i = 0; i < 3; ++i)
        SetField(&m_prizes[i], "", CRect(100, 142 + 20 * i, 340, 156 + 20 * i), DT_LEFT, kOrange, "宋体,14,1");
    SetField(&m_best, "您在本赛事中的最好成绩是冠军，加油", CRect(35, 210, 365, 222), DT_CENTER, kBrown, "宋体,12,0");
    SetField(&m_datetext, DateText(GetUnixSeconds()), CRect(230, 240, 370, 252), DT_CENTER, kBrown, "宋体,12,0");
    return TRUE;
}

void CDlgResult::Init(const std::string& backgroundName, const std::string& buttonText,
                      const std::string& resourceFolder)
{
    m_folder = resourceFolder;
    // The object must be empty before Attach; after a failed load Paint simply leaves the bitmap
    // out.
    m_background.DeleteObject();
    if (HBITMAP bitmap = LoadSkinBitmap(m_folder, backgroundName))
        m_background.Attach(bitmap);
    BuildButtonGroup(&m_buttons, 1000, buttonText, "", this, m_folder, this);
}

void CDlgResult::SetText(const ResultTextSet& texts)
{
    m_heading.text = texts.greeting;
    // Lines beyond this award's prizes are cleared, so no prize of an earlier award stays.
    for (size_t i = 0; i < 3; ++i)
        m_prizes[i].text = i < texts.prizes.size() ? texts.prizes[i] : std::string();
    m_best.text = texts.best;
    // The date is fixed when the texts are set, so later repaints show the same minute.
    m_datetext.text = DateText(GetUnixSeconds());
    LogFormat(LOG_DEBUG, " CDlgResult::SetText, 【m_datetext.text = %s】", m_datetext.text.c_str());
}

void CDlgResult::SetText(const std::string& greeting, const std::vector<std::string>& lines,
                         const std::string& bestRank, int32_t)
{
    // The fourth argument is unnamed and has no effect on what is shown.
    SetText(ResultTextSet{greeting, lines, bestRank});
}

void CDlgResult::OnButtonClick(int id)
{
    // A button with any other id leaves the dialog open.
    if (id == 1000)
        ShowWindow(SW_HIDE);
}

LRESULT CDlgResult::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        Paint(reinterpret_cast<CDC*>(wParam));
        return TRUE;
    case WM_NCHITTEST:
        return PopupHitTest(this, CDialog::WindowProc(message, wParam, lParam), lParam);
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

std::string CDlgResult::DateText(int64_t unixSeconds)
{
    // Adding 28800 seconds and then splitting the time as UTC makes the result independent of the
    // computer's time zone: 0 becomes 1970年01月01日 08时00分.
    const time_t shifted = static_cast<time_t>(unixSeconds + 8 * 3600);
    tm parts{};
    gmtime_r(&shifted, &parts);
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(text, sizeof text, "%04d年%02d月%02d日 %02d时%02d分", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min);
    return text;
}

std::vector<const ResultText*> CDlgResult::Fields() const
{
    // Field() indexes into this order and Paint draws in it, so moving an entry changes both.
    return {&m_heading, &m_caption, &m_prizes[0], &m_prizes[1], &m_prizes[2], &m_best, &m_datetext};
}

void CDlgResult::Paint(CDC* dc)
{
    if (m_background.m_hObject)
        DrawBitmap(dc, 0, 0, static_cast<HBITMAP>(m_background.m_hObject), 0, 0, SRCCOPY);
    // FromHandle only wraps the handle for the call; the field goes on owning the font.
    for (const ResultText* field : Fields())
        if (!field->text.empty())
            DrawTextTransparent(dc, field->rect, field->format, field->text.c_str(), field->colour,
                                field->font ? CFont::FromHandle(field->font) : nullptr);
    SetRoundRegion(this, 5, 5);
}
