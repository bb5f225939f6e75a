// A row of skin buttons laid out from a start point, built from a one-line configuration text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Bitmap.h"

#include "SkinButton.h"

// The group's operations in their contract order.
class IButtonGroup {
public:
    virtual ~IButtonGroup() = default;
    virtual bool AddTextButton(int id, HBITMAP image, const std::string& caption, int left, int top, int right,
                               int bottom, COLORREF colour, HFONT font, CWnd* parent) = 0;
    virtual bool AddButton(int id, HBITMAP image, CWnd* parent) = 0;
    virtual bool SetButtonText(int id, const std::string& caption) = 0;
    virtual bool EnableButton(int id, bool enable) = 0;
    virtual bool MoveButton(int id, bool show, int x, int y) = 0;
    virtual bool ShowButton(int id, bool show) = 0;
    virtual bool ShowAllButtons(bool show) = 0;
    virtual void SetSink(IButtonClickSink* sink) = 0;
};

// UI thread only. Not a window: it owns its buttons (children of the parent given to each) and
// destroys them with itself. Buttons are placed one after another, rightwards or leftwards.
class CButtonGroup : public IButtonGroup {
public:
    CButtonGroup(IButtonClickSink* sink, int x, int y, int gap, bool leftToRight)
        : m_sink(sink), m_x(x), m_y(y), m_gap(gap), m_leftToRight(leftToRight)
    {}
    ~CButtonGroup() override;

    bool AddTextButton(int id, HBITMAP image, const std::string& caption, int left, int top, int right, int bottom,
                       COLORREF colour, HFONT font, CWnd* parent) override;
    bool AddButton(int id, HBITMAP image, CWnd* parent) override;
    bool SetButtonText(int id, const std::string& caption) override;
    bool EnableButton(int id, bool enable) override;
    bool MoveButton(int id, bool show, int x, int y) override;
    bool ShowButton(int id, bool show) override;
    bool ShowAllButtons(bool show) override;
    void SetSink(IButtonClickSink* sink) override { m_sink = sink; }

    // The button of an id, or null.
    CGroupButton* Button(int id) const;
    // The group deletes the bitmap or font with itself (its buttons only borrow their strips and
    // caption fonts).
    void KeepObject(HGDIOBJ object);

private:
    CGroupButton* Add(int id, HBITMAP image, CWnd* parent, int extraGap);

    std::map<int, std::unique_ptr<CGroupButton>> m_buttons;  // ascending by id
    std::vector<std::unique_ptr<CGdiObject>> m_objects;
    IButtonClickSink* m_sink;  // not owned
    int m_x;
    int m_y;
    int m_gap;
    bool m_leftToRight;
};

CButtonGroup* CreateButtonGroup(IButtonClickSink* sink, int x, int y, int gap, bool leftToRight);
void ReleaseButtonGroup(CButtonGroup* group);

// The owners' common builder: "N,dir,x,y,gap,img1,...,imgN" with each image name appended to the
// resource folder; the optional text-button text "caption,l,t,r,b,red,green,blue,face,size,bold"
// makes the first button a text button. False (and *out untouched) for a malformed group text.
bool BuildButtonGroup(CButtonGroup** out, int firstId, const std::string& groupText, const std::string& textButtonText,
                      IButtonClickSink* sink, const std::string& resourceFolder, CWnd* owner);
