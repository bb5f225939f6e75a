// The states an update task reports and the record that carries one of them to the dialog.
#pragma once

#include <cstdint>
#include <string>

// WM_TASK_STATE: wParam the task id, lParam the state; one per queued record.
constexpr unsigned WM_TASK_STATE = 5235;
// WM_TASK_FINISHED: posted by the dialog to itself when it pops a final state.
constexpr unsigned WM_TASK_FINISHED = 4024;

enum TaskState : int32_t {
    TASK_CHECKING = 1,
    TASK_CANCELLED = 2,  // final
    TASK_UP_TO_DATE = 3,  // final
    TASK_DOWNLOADING = 4,
    TASK_SPEED = 5,
    TASK_DOWNLOAD_TOTAL = 6,
    TASK_INSTALLING = 7,
    TASK_FAILED = 8,  // final
    TASK_INSTALLED = 9,  // final
};

// Byte counts from an update list are int32, as the records carry them: sums of them stop at
// int32's end instead of overflowing.
inline int32_t AddBytes(int32_t sum, int32_t bytes)
{
    const int64_t total = static_cast<int64_t>(sum) + bytes;
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : static_cast<int32_t>(total);
}

inline bool IsFinalTaskState(int32_t state)
{
    return state == TASK_CANCELLED || state == TASK_UP_TO_DATE || state == TASK_FAILED || state == TASK_INSTALLED;
}

// One reported state; what A to E carry depends on the state, unused ones are 0.
struct TaskStateRecord {
    int32_t taskId = 0;
    int32_t state = 0;
    int32_t a = 0;
    std::string displayName;
    std::string text;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    int32_t e = 0;
};
