// The default install's own pictures tell their subjects apart: every avatar a different person,
// every chat kind and small icon a shape of its own.
#include "tools/skingen/AvatarArt.h"
#include "platform/art/HallIcons.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class HallPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test_tools";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
};

// The mean difference of two pictures of one size, 0 to 255 per channel.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// A cell of a strip, pixel by pixel: 0 not drawn (transparent or the key colour), 1 a dark part,
// 2 a light part. With outlineOnly, every drawn pixel is 1.
std::vector<int> Shape(const QImage& strip, int cell, int width, bool outlineOnly)
{
    std::vector<int> shape;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = cell * width; x < (cell + 1) * width; ++x) {
            const QRgb p = strip.pixel(x, y);
            const bool drawn = qAlpha(p) > 128 && (p & 0xFFFFFF) != 0xFF00FF;
            shape.push_back(!drawn ? 0 : outlineOnly || qGray(p) < 150 ? 1 : 2);
        }
    return shape;
}

// How much two shapes differ: the pixels they draw differently, over the pixels either draws.
double ShapeDistance(const std::vector<int>& a, const std::vector<int>& b)
{
    int either = 0, differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        either += a[i] || b[i];
        differ += a[i] != b[i];
    }
    return either ? double(differ) / either : 0;
}

void ExpectDistinctShapes(const QImage& strip, int cells, int width, bool outlineOnly, double minimumDistance)
{
    std::vector<std::vector<int>> shapes;
    for (int cell = 0; cell < cells; ++cell) {
        shapes.push_back(Shape(strip, cell, width, outlineOnly));
        int drawn = 0;
        for (int pixel : shapes.back())
            drawn += pixel != 0;
        EXPECT_GE(drawn, 60) << "cell " << cell;
        for (int other = 0; other < cell; ++other)
            EXPECT_GT(ShapeDistance(shapes[other], shapes.back()), minimumDistance)
                << "cells " << other << " and " << cell;
    }
}

TEST_F(HallPicturesTest, EveryAvatarIsAnotherPersonAndOnlyMembersWearTheGoldRim)
{
    std::vector<QImage> avatars;
    for (int number = 0; number < kMemberAvatars; ++number) {
        const QImage avatar = AvatarPicture(number);
        ASSERT_EQ(QSize(kAvatarSize, kAvatarSize), avatar.size());
        EXPECT_EQ(255, qAlpha(avatar.pixel(0, 0))) << "opaque: the card copies it as it is";
        for (int other = 0; other < number; ++other)
            EXPECT_GT(MeanDifference(avatars[other], avatar), 8) << "avatars " << other << " and " << number;
        const QColor rim = avatar.pixelColor(2, kAvatarSize / 2);
        const bool gold = rim.red() > 200 && rim.green() > 130 && rim.blue() < 120;
        EXPECT_EQ(number >= kPlainAvatars, gold) << "avatar " << number;
        avatars.push_back(avatar);
    }
}

TEST_F(HallPicturesTest, ChatKindsAndSmallIconsDifferInShape)
{
    const QImage kinds = ChatKindStrip();
    ASSERT_EQ(QSize(42 * 17, 16), kinds.size());
    ExpectDistinctShapes(kinds, 17, 42, true, 0.1);  // no two kinds share an outline
    const QImage icons = SmallIconStrip();
    ASSERT_EQ(QSize(16 * 14, 16), icons.size());
    ExpectDistinctShapes(icons, 14, 16, false, 0.2);
}

}  // namespace
