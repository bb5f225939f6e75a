// The pictures of the account dialogs: the registration and recovery backgrounds with their labels.
#pragma once

#include <QImage>

// The registration form's content (510 x 632): a light face with the label of each field left of
// its box. withText false leaves the labels out (no font database).
QImage RegisterBackground(bool withText);
// The recovery dialog's content (496 x 243) for step 1 or 2, with the labels of that step.
QImage RecoveryBackground(int step, bool withText);
