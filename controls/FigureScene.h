// A lobby figure seated at the table between its chairs: the 210 x 218 scene the avatar pictures make.
#pragma once

// UI thread only. The pictures come from GetAvatarImage: chairs 524, table 523, figures 10000 + n.

#include "platform/win/DC.h"
#include "platform/win/Image.h"

inline constexpr int kFigureSceneWidth = 210, kFigureSceneHeight = 218;
inline constexpr int kFigureTable = 523, kFigureChairs = 524, kFigureBase = 10000;

// Fills the scene white and blends chairs, figure halves and table into it; a missing picture
// is left out. The scene is a 210 x 218 drawing context.
void DrawFigureScene(CDC* scene, CImage* figure, CImage* table);
