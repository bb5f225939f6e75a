// The modal message box of the foundation, behind a hook the window layer or a test registers.
#pragma once

using MessageBoxFn = void (*)(const char* text, const char* caption);

// Registers the function that shows a modal message box with an OK button (null removes it).
// Safe from any thread.
void SetMessageBoxHook(MessageBoxFn fn);

// Shows text (GBK) through the hook and returns when it is answered; without a hook the text
// goes to standard error. A null caption means the system's default caption "错误".
// Safe from any thread; the hook decides on which thread the box appears.
void ShowMessageBoxA(const char* text, const char* caption);
