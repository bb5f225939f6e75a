// A top-level window of a UI package: skin frame, caption, close box, content area, modal loop.
#pragma once

// UI thread only. The modal loop is a Qt event loop: it keeps serving the window layer's sends
// from other threads, as every loop of the UI thread does.

#include "KitSkin.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QEventLoop;

class CKitWindow : public QWidget {
public:
    // Marks a call into scripts (the kit's calls, their modal loops) for its lifetime; calls nest.
    // A window closed while any runs is hidden and dead at once but deleted only after the
    // outermost has returned: C++ frames under a script (the signal or event that ran it, a modal
    // loop) may still use it, and Qt would run a deferred delete inside a nested loop under them.
    class CScriptScope {
    public:
        CScriptScope() { ++s_scripts; }
        ~CScriptScope();
        CScriptScope(const CScriptScope&) = delete;
        CScriptScope& operator=(const CScriptScope&) = delete;
    };

    // A framed top-level window owned by owner (may be null), or, with embedded, a frameless
    // child filling owner.
    CKitWindow(QWidget* owner, bool embedded);
    ~CKitWindow() override;

    // The parent of the window's controls; coordinates count from its top left corner.
    QWidget* Content() const { return m_content; }
    // Sizes the window so that its content area has the size.
    void SetContentSize(int width, int height);
    void SetTitle(const QString& title);
    const QString& Title() const { return m_title; }
    // An embedded window drawn in the skin's frame, its title in the caption band, its content
    // inside (the window it fills has neither, and takes the frame's shape); false when the
    // frame's pieces are missing.
    bool WearFrame();

    // Shows the window modally and runs its loop until EndModal or Close; the result of
    // EndModal, 0 when closed. The window may be gone when it returns.
    int ShowModal();
    // Ends the modal loop (when running) with the result and hides the window, which stays.
    void EndModal(int result);
    bool IsModalRunning() const { return m_loop != nullptr; }
    // Asks to close, as the close box and Escape do: the close handler may refuse (false);
    // otherwise the window is closed.
    void RequestClose();
    // Ends the modal loop with 0, hides the window and destroys it (later, outside the current
    // event and every script call).
    void Close();
    // True for a closed window, and for the controls and owned windows of one, until deleted.
    static bool IsInClosedWindow(const QWidget* widget);

    // Returns false to keep the window open.
    std::function<bool()> m_onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static inline int s_scripts = 0;  // script calls running now
    static inline int s_closedAlive = 0;  // closed windows not yet deleted
    static inline std::vector<QPointer<CKitWindow>> s_closing;  // closed while scripts ran

    void Layout();

    CKitFrame m_frame;
    QWidget* m_content = nullptr;
    QAbstractButton* m_closeBox = nullptr;
    QEventLoop* m_loop = nullptr;
    int m_result = 0;
    QString m_title;
    bool m_embedded = false;
    bool m_closed = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
