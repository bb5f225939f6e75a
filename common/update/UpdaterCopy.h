// Where the lobby puts the private copy of the updater that replaces the lobby's files.
#pragma once

// The lobby unpacks the updater into a new folder of the temporary folder named with this prefix
// and six more characters, and starts it there with the program folder as its working folder.
// The copy keeps its log in the program folder and removes its own folder when it ends.
constexpr char kUpdaterCopyPrefix[] = "hall-update-";
