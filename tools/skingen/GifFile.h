// Writes animated GIF files: frames of one size with their delays, looping for ever.
#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

struct GifFrame {
    QImage picture;
    int delay;  // hundredths of a second
};

// The bytes of the file: one colour table of the frames' colours (at most 256; further colours
// take the nearest one), each frame whole over the previous one. Empty without frames.
QByteArray MakeAnimatedGif(const std::vector<GifFrame>& frames);
