// The panels and pop-ups of the table window, as the table window drives them, and their factory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/RoomPlayer.h"
#include "common/protocol/MatchRecords.h"
#include "platform/win/Rect.h"
#include "platform/win/Wnd.h"

// All of these run on the UI thread. Each panel or pop-up is one window (Window()); the table
// window places, shows and hides it and calls the operations below. The factory makes them; the
// default factory (DefaultTablePanels) gives the program's own.

// One text item of the tip pop-up.
struct TipItem {
    std::string text;
    CRect rect;
    UINT format = 16;  // 16 word-break left, 17 centred, 18 right
    COLORREF colour = 0;
    HFONT font = nullptr;  // owned by the table window
    std::string id;  // a quip number as text, or empty
};

// One image item of the tip pop-up.
struct TipImage {
    std::string key;  // its action: a web address, a quip number as text, or empty
    HBITMAP image = nullptr;
    CRect rect;
    int kind = 1;  // 1 the whole image stretched into the rectangle, else one frame of a strip of four
};

// A cell of the props grid (x, y, w, h) and who occupies it (-1: nobody).
struct PropCell {
    CRect rect;
    int32_t occupant = -1;
};

// A prop type of the props grid.
struct PropEntry {
    int32_t id = 0;
    HBITMAP image = nullptr;  // owned by the grid
    int32_t states[3] = {-1, -1, -1};
    std::string text;
};

// The chat panel (child 4000).
class IChatPanel {
public:
    // The pane's buttons: the quip list, and the input pop-up on the table, speaker and whisper channels.
    enum Button { kQuipButton = 1000, kTableChatButton = 1001, kSpeakerButton = 1002, kWhisperButton = 1003 };

    virtual ~IChatPanel() = default;
    virtual CWnd* Window() = 0;
    virtual BOOL Create(CWnd* parent, UINT id, HBITMAP background) = 0;
    // Colour text, scroll-bar image, skin folder, buttons text, the two chat-button flags "f8,f9".
    virtual void Init(const std::string& colour, const std::string& scroll, const std::string& folder,
                      const std::string& buttons, const std::string& flags) = 0;
    // One line; the text may carry "<$label@target@$>" links.
    virtual void AddText(const std::string& text, COLORREF colour) = 0;
    // One line holding a player's text: shown as it is, link syntax and all.
    virtual void AddPlainText(const std::string& text, COLORREF colour) = 0;
    virtual void EnableButton(int id, bool enable) = 0;
};

// The advert panel (child 1000): its web page and the match display items.
class IAdvertPanel {
public:
    virtual ~IAdvertPanel() = default;
    virtual CWnd* Window() = 0;
    virtual BOOL Create(CWnd* parent, UINT id, HBITMAP background) = 0;
    virtual void SetWebRect(int left, int top, int right, int bottom) = 0;
    virtual void SetLink(const std::string& address) = 0;
    // Alignment 0 left, 1 centre, 2 right; the item id (from 0 per kind).
    virtual int AddText(const std::string& text, const CRect& rect, int alignment, COLORREF colour,
                        const std::string& font, bool visible) = 0;
    // The value drawn with the digit strip (skin file), "--" for 0.
    virtual int AddImageNumber(const CRect& rect, int alignment, const std::string& strip, int value, bool visible) = 0;
    virtual void SetItemText(int item, const std::string& text) = 0;
    virtual void SetImageNumber(int item, int value) = 0;
};

// The props panel (child 2000).
class IPropPanel {
public:
    virtual ~IPropPanel() = default;
    virtual CWnd* Window() = 0;
    virtual BOOL Create(CWnd* parent, UINT id, HBITMAP background) = 0;
    virtual void SetItems(const std::vector<PropCell>& cells, const std::vector<PropEntry>& entries) = 0;
    // Puts the prop into the first free cell; nothing when none is free.
    virtual void PlaceProp(int32_t id) = 0;
};

// The player panel host and its list (child 4660).
class IPlayerPanel {
public:
    virtual ~IPlayerPanel() = default;
    virtual CWnd* Window() = 0;
    virtual BOOL Create(CWnd* parent, UINT id, HBITMAP background) = 0;
    virtual void SetScrollSkin(const std::string& scrollImage) = 0;
    // The skin folder (ends with a separator) of the status icons; before Init.
    virtual void SetSkinFolder(const std::string&) {}
    // Columns "width,heading,type'..." for the play mode.
    virtual void Init(const std::string& columns, CWnd* table, int playmode, int32_t matchid) = 0;
    // The whole player list, by (areaid << 32 | numberid).
    virtual void UpdatePlayers(const std::map<uint64_t, RoomPlayer>& players) = 0;
    // The ranking as the table window ordered it.
    virtual void SetPlayerMatchList(const std::vector<RankEntry>& list) = 0;
};

// The settings dialog (template 133) with its check boxes.
class ISettingsDialog {
public:
    virtual ~ISettingsDialog() = default;
    virtual CWnd* Window() = 0;
    virtual BOOL Create(CWnd* parent) = 0;
    virtual void Init(const std::string& background, const std::string& buttons, const std::string& chance,
                      const std::string& folder) = 0;
    // The options file whose [config] OK writes.
    virtual void SetOptionsFile(const std::string&) {}
    virtual void AddCheckBox(const std::string& key, const std::string& caption, const CRect& rect, UINT format,
                             COLORREF colour, const std::string& font, bool ticked) = 0;
    // True only for an existing check box that is ticked (its saved state).
    virtual bool IsChecked(const std::string& key) = 0;
};

// The tip pop-up: mode 2 information, 3 the clickable quip list.
class ITipPopup {
public:
    virtual ~ITipPopup() = default;
    virtual CWnd* Window() = 0;
    virtual BOOL Create(CWnd* parent, const std::string& colour) = 0;
    virtual void Clear() = 0;
    virtual void SetMode(int mode) = 0;
    virtual void AddTexts(const std::vector<TipItem>& items) = 0;
    virtual void AddImages(const std::vector<TipImage>& images) = 0;
};

// The chat input pop-up: one line; Enter sends it to the table window as message 12024.
class IInputPopup {
public:
    virtual ~IInputPopup() = default;
    virtual CWnd* Window() = 0;
    virtual BOOL Create(CWnd* parent) = 0;
    virtual void Init(const std::string& colour, const std::string& buttons, const std::string& buttonSize,
                      const std::string& folder) = 0;
    // Shows the pop-up for the channel (2 with the whisper target).
    virtual void Show(int channel, const std::string& target) = 0;
    // Its own OK: sends the typed text.
    virtual void SendText() = 0;
    virtual void AppendText(const std::string& text) = 0;
    virtual void FocusEdit() = 0;
};

// The award dialog of a match.
class IAwardDialog {
public:
    virtual ~IAwardDialog() = default;
    virtual CWnd* Window() = 0;
    virtual BOOL Create(CWnd* parent) = 0;
    virtual void Init(const std::string& background, const std::string& buttons, const std::string& folder) = 0;
    virtual void SetText(const std::string& greeting, const std::vector<std::string>& lines,
                         const std::string& bestRank, int32_t value) = 0;
};

// Makes the table window's panels and pop-ups (not yet created as windows).
class ITablePanelFactory {
public:
    virtual ~ITablePanelFactory() = default;
    virtual std::unique_ptr<IChatPanel> MakeChatPanel() = 0;
    virtual std::unique_ptr<IAdvertPanel> MakeAdvertPanel() = 0;
    virtual std::unique_ptr<IPropPanel> MakePropPanel() = 0;
    virtual std::unique_ptr<IPlayerPanel> MakePlayerPanel() = 0;
    virtual std::unique_ptr<ISettingsDialog> MakeSettingsDialog() = 0;
    virtual std::unique_ptr<ITipPopup> MakeTipPopup() = 0;
    virtual std::unique_ptr<IInputPopup> MakeInputPopup() = 0;
    virtual std::unique_ptr<IAwardDialog> MakeAwardDialog() = 0;
};

// The factory of the program: the chat pane, advert, props, player list, settings, tip, input and
// award windows.
ITablePanelFactory& DefaultTablePanels();
