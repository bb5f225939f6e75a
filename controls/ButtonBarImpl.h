// The button bar: its buttons by id, their anchored placement and their click sink.
#pragma once

// UI thread only.

#include "BarButton.h"
#include "ButtonBar.h"

#include <map>
#include <memory>

class CButtonBar : public IButtonBar {
public:
    CButtonBar(IButtonClickSink* sink, CWnd* parent, int marginX, int marginY, int spacing, bool alignLeft,
               bool alignTop);
    ~CButtonBar() override;

    bool AddButton(int id, int order, HBITMAP image, bool show) override;
    bool EnableButton(int id, BOOL enable) override;
    bool ShowButton(int id, BOOL show) override;
    SIZE MoveButton(int id, int x, int y) override;
    SIZE SetButtonRect(int id, RECT rect) override;
    void Relayout() override;
    void SetSink(IButtonClickSink* sink) override;

    // The button's anchored place for a parent client area of the given size.
    CPoint PlaceOf(const CBarButton& button, int parentWidth, int parentHeight) const;
    CBarButton* Find(int id) const;

private:
    void Place(CBarButton& button);

    std::map<int, std::unique_ptr<CBarButton>> m_buttons;  // by control id
    IButtonClickSink* m_sink;
    CWnd* m_parent;
    int m_marginX;
    int m_marginY;
    int m_spacing;
    bool m_alignLeft;
    bool m_alignTop;
};
