// Panels and pop-ups for table window tests: plain windows that record what the table asks of them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "parvio/TablePanels.h"

// What the fakes saw, shared by all the fakes of one factory. UI thread only.
struct PanelRecord {
    std::vector<std::pair<std::string, COLORREF>> chat;
    // Holds indexes into chat. They stay right as long as chat only grows, so a test that clears
    // chat must clear this too.
    std::set<size_t> plainChat;  // the lines of chat given as a player's text
    std::map<int, bool> chatButtons;
    // The id is the index that AddText returned. Texts and numbers are counted apart, so text 0
    // and number 0 are different items.
    std::vector<std::string> advertTexts;  // by item id
    std::vector<int> advertNumbers;  // by item id
    std::string advertLink;
    std::map<uint64_t, RoomPlayer> players;
    // Lets a test tell a repeated update with the same players from no update at all.
    int playerUpdates = 0;
    std::vector<RankEntry> matchList;
    std::string playerColumns;
    std::vector<int32_t> placedProps;
    std::vector<PropCell> propCells;
    // AddCheckBox fills this and IsChecked reads it back, so a test can change a box's state by
    // writing here.
    std::map<std::string, bool> ticked;
    std::vector<TipItem> tipItems;
    int tipMode = 0;
    std::vector<std::pair<int, std::string>> inputShows;
    int inputSends = 0;
    std::vector<std::string> awardLines;
    // Not owned: it points into the Award fake, is set by its Create, and may be used only while
    // that fake lives.
    CWnd* award = nullptr;  // the award dialog's window

    // The chat texts alone.
    std::vector<std::string> ChatTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : chat)
            texts.push_back(line.first);
        return texts;
    }
};

// A real but empty window, so that the table can position, show and hide a fake as it would a true
// panel. Child windows start visible and pop-ups start hidden.
class CFakeWnd : public CWnd {
public:
    // Takes ownership of the background and deletes it at once, since nothing is painted. The
    // caller must not use the bitmap afterwards, even if creation fails; a null background is
    // skipped.
    BOOL Child(CWnd* parent, UINT id, HBITMAP background)
    {
        if (background)
            ::DeleteObject(background);
        return Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id);
    }
    // Without WS_VISIBLE the pop-up starts hidden, so a test that finds it visible knows that
    // something showed it.
    BOOL Popup(CWnd* parent) { return CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), parent, 0); }
};

// Hands out fakes that all write into this factory's one record. The caller owns the fakes, but
// they hold a reference to the record, so the factory must outlive them. What they recorded can
// still be read after they are destroyed. Two fakes of the same kind would mix their entries.
class CFakePanels : public ITablePanelFactory {
public:
    PanelRecord record;

    struct Chat : IChatPanel {
        explicit Chat(PanelRecord& r) : rec(r) {}
        // The window is a member of the fake, so this pointer is never null, even before Create,
        // and it stays the same for the fake's whole life.
        CWnd* Window() override { return &wnd; }
        BOOL Create(CWnd* parent, UINT id, HBITMAP background) override { return wnd.Child(parent, id, background); }
        void Init(const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&) override
        {}
        void AddText(const std::string& text, COLORREF colour) override { rec.chat.emplace_back(text, colour); }
        void AddPlainText(const std::string& text, COLORREF colour) override
        {
            // Must come before the append: the size at this point is the index the new line will
            // get. With two lines already in chat, 2 is stored and the text then becomes chat[2].
            rec.plainChat.insert(rec.chat.size());
            rec.chat.emplace_back(text, colour);
        }
        // Keeps the last state for an id; a button that was never set has no entry.
        void EnableButton(int id, bool enable) override { rec.chatButtons[id] = enable; }
        PanelRecord& rec;
        CFakeWnd wnd;
    };
    struct Advert : IAdvertPanel {
        explicit Advert(PanelRecord& r) : rec(r) {}
        CWnd* Window() override { return &wnd; }
        BOOL Create(CWnd* parent, UINT id, HBITMAP background) override { return wnd.Child(parent, id, background); }
        void SetWebRect(int, int, int, int) override {}
        void SetLink(const std::string& address) override { rec.advertLink = address; }
        int AddText(const std::string& text, const CRect&, int, COLORREF, const std::string&, bool) override
        {
            rec.advertTexts.push_back(text);
            // The id is the index of the text just added, so the first item gets 0.
            return static_cast<int>(rec.advertTexts.size()) - 1;
        }
        int AddImageNumber(const CRect&, int, const std::string&, int value, bool) override
        {
            rec.advertNumbers.push_back(value);
            return static_cast<int>(rec.advertNumbers.size()) - 1;
        }
        void SetItemText(int item, const std::string& text) override
        {
            // at() throws for an id that AddText never returned. A negative id turns into a huge
            // size_t and throws as well, so a wrong id fails the test instead of writing out of
            // bounds.
            rec.advertTexts.at(static_cast<size_t>(item)) = text;
        }
        void SetImageNumber(int item, int value) override { rec.advertNumbers.at(static_cast<size_t>(item)) = value; }
        PanelRecord& rec;
        CFakeWnd wnd;
    };
    struct Props : IPropPanel {
        explicit Props(PanelRecord& r) : rec(r) {}
        CWnd* Window() override { return &wnd; }
        BOOL Create(CWnd* parent, UINT id, HBITMAP background) override { return wnd.Child(parent, id, background); }
        // Keeps the cells and takes ownership of the entries' images, which are deleted here
        // because the fake draws nothing. The entries are const, but their bitmap handles are dead
        // after this call. Entries without an image are skipped.
        void SetItems(const std::vector<PropCell>& cells, const std::vector<PropEntry>& entries) override
        {
            rec.propCells = cells;
            for (const PropEntry& entry : entries)
                if (entry.image)
                    ::DeleteObject(entry.image);
        }
        // Placements are kept in call order, repeats included.
        void PlaceProp(int32_t id) override { rec.placedProps.push_back(id); }
        PanelRecord& rec;
        CFakeWnd wnd;
    };
    struct Players : IPlayerPanel {
        explicit Players(PanelRecord& r) : rec(r) {}
        CWnd* Window() override { return &wnd; }
        BOOL Create(CWnd* parent, UINT id, HBITMAP background) override { return wnd.Child(parent, id, background); }
        void SetScrollSkin(const std::string&) override {}
        void Init(const std::string& columns, CWnd*, int, int32_t) override { rec.playerColumns = columns; }
        void UpdatePlayers(const std::map<uint64_t, RoomPlayer>& players) override
        {
            // Replaces the whole map, so players missing from the new one disappear from the
            // record too.
            rec.players = players;
            ++rec.playerUpdates;
        }
        void SetPlayerMatchList(const std::vector<RankEntry>& list) override { rec.matchList = list; }
        PanelRecord& rec;
        CFakeWnd wnd;
    };
    struct Settings : ISettingsDialog {
        explicit Settings(PanelRecord& r) : rec(r) {}
        CWnd* Window() override { return &wnd; }
        BOOL Create(CWnd* parent) override { return wnd.Popup(parent); }
        void Init(const std::string&, const std::string&, const std::string&, const std::string&) override {}
        void AddCheckBox(const std::string& key, const std::string&, const CRect&, UINT, COLORREF, const std::string&,
                         bool ticked) override
        {
            rec.ticked[key] = ticked;
        }
        // Count is asked first so that an unknown key gives false without operator[] adding it to
        // the map.
        bool IsChecked(const std::string& key) override { return rec.ticked.count(key) && rec.ticked[key]; }
        PanelRecord& rec;
        CFakeWnd wnd;
    };
    struct Tip : ITipPopup {
        explicit Tip(PanelRecord& r) : rec(r) {}
        CWnd* Window() override { return &wnd; }
        BOOL Create(CWnd* parent, const std::string&) override { return wnd.Popup(parent); }
        // Empties the items but leaves tipMode as it was.
        void Clear() override { rec.tipItems.clear(); }
        void SetMode(int mode) override { rec.tipMode = mode; }
        // Replaces the earlier items even without a Clear in between, so the record holds the last
        // call's list.
        void AddTexts(const std::vector<TipItem>& items) override { rec.tipItems = items; }
        void AddImages(const std::vector<TipImage>&) override {}
        PanelRecord& rec;
        CFakeWnd wnd;
    };
    struct Input : IInputPopup {
        explicit Input(PanelRecord& r) : rec(r) {}
        CWnd* Window() override { return &wnd; }
        BOOL Create(CWnd* parent) override { return wnd.Popup(parent); }
        void Init(const std::string&, const std::string&, const std::string&, const std::string&) override {}
        // Records the request and also shows the window, so that code asking whether the pop-up is
        // visible gets a true answer.
        void Show(int channel, const std::string& target) override
        {
            rec.inputShows.emplace_back(channel, target);
            wnd.ShowWindow(SW_SHOW);
        }
        // Counts the calls; no text is kept and the pop-up is not hidden.
        void SendText() override { ++rec.inputSends; }
        void AppendText(const std::string&) override {}
        void FocusEdit() override {}
        PanelRecord& rec;
        CFakeWnd wnd;
    };
    struct Award : IAwardDialog {
        explicit Award(PanelRecord& r) : rec(r) {}
        CWnd* Window() override { return &wnd; }
        BOOL Create(CWnd* parent) override
        {
            // Set before the window is created, so the pointer alone does not prove that Create
            // succeeded.
            rec.award = &wnd;
            return wnd.Popup(parent);
        }
        void Init(const std::string&, const std::string&, const std::string&) override {}
        void SetText(const std::string&, const std::vector<std::string>& lines, const std::string&, int32_t) override
        {
            // Keeps the full list as the table passed it, with no cut to three prizes. The other
            // arguments are dropped.
            rec.awardLines = lines;
        }
        PanelRecord& rec;
        CFakeWnd wnd;
    };

    std::unique_ptr<IChatPanel> MakeChatPanel() override { return std::make_unique<Chat>(record); }
    std::unique_ptr<IAdvertPanel> MakeAdvertPanel() override { return std::make_unique<Advert>(record); }
    std::unique_ptr<IPropPanel> MakePropPanel() override { return std::make_unique<Props>(record); }
    std::unique_ptr<IPlayerPanel> MakePlayerPanel() override { return std::make_unique<Players>(record); }
    std::unique_ptr<ISettingsDialog> MakeSettingsDialog() override { return std::make_unique<Settings>(record); }
    std::unique_ptr<ITipPopup> MakeTipPopup() override { return std::make_unique<Tip>(record); }
    std::unique_ptr<IInputPopup> MakeInputPopup() override { return std::make_unique<Input>(record); }
    std::unique_ptr<IAwardDialog> MakeAwardDialog() override { return std::make_unique<Award>(record); }
};
