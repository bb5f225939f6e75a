// Writes cursor files: a still cursor (.cur) and an animated one (.ani) of 32-bit frames.
#pragma once

#include <QImage>

#include <string>
#include <vector>

// The bytes of a .cur file of one picture with its hot spot; empty when it cannot be encoded.
std::string MakeCursorFile(const QImage& picture, int hotX, int hotY);
// The bytes of an .ani file whose frames show in turn, each for the jiffies (1/60 s), all with
// the one hot spot; empty when a frame cannot be encoded.
std::string MakeAnimatedCursorFile(const std::vector<QImage>& frames, int hotX, int hotY, int jiffies);
