// A row of skin buttons laid out from a start point, built from a one-line configuration text.
#include "ButtonGroup.h"

#include <cstdlib>
#include <vector>

#include "ConfigValues.h"
#include "GameHelpers.h"
#include "platform/draw/DrawingHelpers.h"

// Builds a row of image buttons from one line of text and later finds them by id to move, show,
// enable or caption them. BuildButtonGroup splits the text, makes the group, loads each image,
// gives it to KeepObject and adds the button, whose place follows from the widths of those already
// in the map. The destructor destroys the button windows first; the kept bitmaps and fonts go
// afterwards with the members, so they last as long as the buttons that borrow them.
CButtonGroup::~CButtonGroup()
{
    for (auto& [id, button] : m_buttons)
        if (button->m_hWnd)
            button->DestroyWindow();
    m_buttons.clear();
}

CGroupButton* CButtonGroup::Button(int id) const
{
    auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second.get();
}

void CButtonGroup::KeepObject(HGDIOBJ object)
{
    // A failed load arrives as null and is skipped. A handle must be given only once, since each
    // entry deletes its own.
    if (!object)
        return;
    auto kept = std::make_unique<CGdiObject>();
    kept->Attach(object);
    m_objects.push_back(std::move(kept));
}

CGroupButton* CButtonGroup::Add(int id, HBITMAP image, CWnd* parent, int extraGap)
{
    auto button = std::make_unique<CGroupButton>(m_sink, id);
    button->Create(id, parent);
    button->SetImage(image);
    const CSize strip = GetBitmapSize(image);
    int x = m_x;
    // Widths are summed, not positions, so a button that was moved or hidden still takes up its
    // place in the row. With x = 300, gap 5 and two buttons 40 wide, the third goes to 390
    // rightwards or 210 leftwards.
    for (const auto& [otherId, other] : m_buttons) {
        CRect client;
        other->GetClientRect(&client);
        x += m_leftToRight ? m_gap + client.Width() : -m_gap - client.Width();
    }
    x += m_leftToRight ? extraGap : -extraGap;
    // The button is a quarter as wide as its strip: 160 pixels of image make a 40 pixel button.
    button->MoveWindow(x, m_y, strip.cx / 4, strip.cy, TRUE);
    CGroupButton* raw = button.get();
    m_buttons[id] = std::move(button);
    return raw;
}

bool CButtonGroup::AddButton(int id, HBITMAP image, CWnd* parent)
{
    Add(id, image, parent, 0);
    return true;
}

bool CButtonGroup::AddTextButton(int id, HBITMAP image, const std::string& caption, int left, int top, int right,
                                 int bottom, COLORREF colour, HFONT font, CWnd* parent)
{
    CGroupButton* button = Add(id, image, parent, m_gap);
    button->SetCaptionStyle(caption, left, top, right, bottom, colour, font);
    button->SetWindowText(caption.c_str());
    return true;
}

bool CButtonGroup::SetButtonText(int id, const std::string& caption)
{
    CGroupButton* button = Button(id);
    if (!button)
        return false;
    button->SetCaption(caption);
    button->UpdateWindow();
    button->Invalidate(TRUE);
    return true;
}

bool CButtonGroup::EnableButton(int id, bool enable)
{
    CGroupButton* button = Button(id);
    if (!button)
        return false;
    button->EnableWindow(enable);
    return true;
}

bool CButtonGroup::MoveButton(int id, bool show, int x, int y)
{
    CGroupButton* button = Button(id);
    if (!button)
        return false;
    CRect rect;
    button->GetWindowRect(&rect);
    button->MoveWindow(x, y, rect.Width(), rect.Height(), TRUE);
    button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return true;
}

bool CButtonGroup::ShowButton(int id, bool show)
{
    CGroupButton* button = Button(id);
    if (!button)
        return false;
    button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return true;
}

bool CButtonGroup::ShowAllButtons(bool show)
{
    for (auto& [id, button] : m_buttons)
        button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return true;
}

CButtonGroup* CreateButtonGroup(IButtonClickSink* sink, int x, int y, int gap, bool leftToRight)
{
    return new CButtonGroup(sink, x, y, gap, leftToRight);
}

void ReleaseButtonGroup(CButtonGroup* group)
{
    delete group;
}

bool BuildButtonGroup(CButtonGroup** out, int firstId, const std::string& groupText, const std::string& textButtonText,
                      IButtonClickSink* sink, const std::string& resourceFolder, CWnd* owner)
{
    std::vector<std::string> parts;
    const int count = SplitByChar(groupText, ',', &parts);
    // The text "2,1,10,20,5,a,b" splits into 7 parts and passes, as 7 = 2 + 5. Fewer than 6 parts
    // means no image at all; that test comes first, before parts[0] is read.
    if (count < 6 || count != std::atoi(parts[0].c_str()) + 5)
        return false;
    const int n = count - 5;
    CButtonGroup* group = CreateButtonGroup(sink, std::atoi(parts[2].c_str()), std::atoi(parts[3].c_str()),
                                            std::atoi(parts[4].c_str()), std::atoi(parts[1].c_str()) > 0);
    *out = group;
    for (int i = 0; i < n; ++i) {
        HBITMAP image = LoadSkinBitmap(resourceFolder, parts[static_cast<size_t>(5 + i)]);
        // Kept before the button is added, so the image is freed with the group even if the
        // text-button branch below adds no button.
        group->KeepObject(image);
        if (textButtonText.empty() || i > 0) {
            group->AddButton(firstId + i, image, owner);
            continue;
        }
        std::vector<std::string> text;
        // Any other field count leaves firstId without a button, while the remaining images still
        // get theirs and the result stays true.
        if (SplitByChar(textButtonText, ',', &text) != 11)
            continue;
        // The font spec has commas of its own, so its three fields are joined again.
        const std::string font = text[8] + "," + text[9] + "," + text[10];
        HFONT handle = CreateFontFromSpec(font);
        group->KeepObject(handle);
        group->AddTextButton(firstId, image, text[0], std::atoi(text[1].c_str()), std::atoi(text[2].c_str()),
                             std::atoi(text[3].c_str()), std::atoi(text[4].c_str()),
                             RGB(std::atoi(text[5].c_str()), std::atoi(text[6].c_str()), std::atoi(text[7].c_str())),
                             handle, owner);
    }
    return true;
}
