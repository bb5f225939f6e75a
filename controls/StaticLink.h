// A static text that looks and acts as a link: link colour, hand cursor, and an action on a click.
#pragma once

// UI thread only. The owner fills m_link (texts, id, kind, sink) after making the control.

#include "platform/win/Font.h"
#include "platform/win/Static.h"

#include <functional>
#include <string>

class IStaticLinkSink {
public:
    virtual ~IStaticLinkSink() = default;
    virtual void OnLinkId(int id) = 0;
    virtual void OnLinkAction(int kind, std::string first, std::string second) = 0;
};

struct StaticLinkAction {
    std::string first;
    std::string second;
    int id = 0;
    int kind = 0;
    IStaticLinkSink* sink = nullptr;

    // Without a sink nothing happens; kind 2 passes the id, any other kind kind and both texts.
    void Navigate() const;
};

class CStaticLink : public CStatic {
public:
    CStaticLink(int ignored, bool deleteOnDestroy);
    ~CStaticLink() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    StaticLinkAction m_link;
    COLORREF m_color = 0xB75118;

    // The hand cursor, loaded the first time it is asked for and kept; null when it cannot be
    // had (never tried again). Tests replace the loader, which also forgets the first result.
    static HCURSOR HandCursor();
    static void SetHandCursorLoader(std::function<HCURSOR()> loader);

protected:
    void PostNcDestroy() override;

private:
    CFont m_font;  // made with the first colouring; the text keeps the static's own font
    bool m_deleteOnDestroy = false;
};
