// The game list's way to report the player's choice of an entry to the main window.
#pragma once

struct MatchItem;

// A node of the game-list tree, as the tree hands it out.
using GameListNode = void*;

// Implemented by the main window; given to the game list. Called on the UI thread.
class IActionSink {
public:
    // fromList: the entry was chosen in the list (a room or match of the list, not an action).
    virtual void OnScriptAction(GameListNode node, MatchItem* entry, bool fromList) = 0;

protected:
    ~IActionSink() = default;
};
