// Why an update task failed, in the words both programs use.
#include "UpdateFailure.h"

#include <cerrno>

namespace {

// Sorts errno values into causes, puts the words of a cause in front of a failure text and finds
// the cause again from that beginning. Writing and reading both take the words from WordsOf, so
// programs that exchange these texts must be built with the same words.
const char kNoSpaceWords[] = "磁盘空间不足，";
const char kNoPermissionWords[] = "没有写入权限，";

const char* WordsOf(UpdateFailureCause cause)
{
    switch (cause) {
    case UpdateFailureCause::kNoSpace:
        return kNoSpaceWords;
    case UpdateFailureCause::kNoPermission:
        return kNoPermissionWords;
    case UpdateFailureCause::kOther:
        break;
    }
    return "";
}

}  // namespace

UpdateFailureCause UpdateFailureCauseOfError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return UpdateFailureCause::kNoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return UpdateFailureCause::kNoPermission;
    default:
        return UpdateFailureCause::kOther;
    }
}

std::string UpdateFailureText(int error, const std::string& text)
{
    return WordsOf(UpdateFailureCauseOfError(error)) + text;
}

UpdateFailureCause UpdateFailureCauseOf(const std::string& text)
{
    // Searching backwards from position 0 can match only at the very start, so the same words
    // further inside a text do not count.
    for (UpdateFailureCause cause : {UpdateFailureCause::kNoSpace, UpdateFailureCause::kNoPermission})
        if (text.rfind(WordsOf(cause), 0) == 0)
            return cause;
    return UpdateFailureCause::kOther;
}
