// Why an update task failed, in the words both programs use: the updater begins a failed task's
// text with them (the text its window shows and its task result carries), the lobby reads them back
// to tell the player what failed.
#pragma once

#include <string>

enum class UpdateFailureCause {
    kOther,  // the update server, the network or the files it sent
    kNoSpace,  // a local file could not be written: the disk (or the user's quota) is full
    kNoPermission,  // a local file could not be made or replaced: no right to write it
};

// The cause of a failed write, made or replacement of a local file, from its errno value.
UpdateFailureCause UpdateFailureCauseOfError(int error);
// The text of a failure of a local file: the words of its cause (when it has one) before the text.
std::string UpdateFailureText(int error, const std::string& text);
// The cause a failed task's text begins with; kOther for a text without one.
UpdateFailureCause UpdateFailureCauseOf(const std::string& text);
