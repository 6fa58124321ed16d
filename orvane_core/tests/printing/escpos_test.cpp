// The ESC/POS raster stream of a page, byte for byte, and the black-and-white form of a page.

#include "printing/escpos.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orvane {
namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// A page of the given size whose column `dark` is black on every row, all else white.
QByteArray pageWithDarkColumns(int width, int height, const std::vector<int>& dark)
{
    QByteArray pixels(qsizetype(width) * height * 4, char(0xFF));
    for (int row = 0; row < height; ++row)
        for (int x : dark) {
            char* p = pixels.data() + (qsizetype(row) * width + x) * 4;
            p[0] = p[1] = p[2] = 0;
        }
    return pixels;
}

// The dots set in printed row `row` of a one-band page.
std::vector<int> dotsOfRow(const QByteArray& stream, int row)
{
    const int start = 2 + 8 + row * kEscPosLineBytes;
    std::vector<int> dots;
    for (int k = 0; k < kEscPosLineDots; ++k)
        if (uchar(stream[start + k / 8]) & (0x80 >> (k % 8)))
            dots.push_back(k);
    return dots;
}

TEST(EscPosRaster, PlacesSourceColumnsOnTheLineCentredOrCut)
{
    struct Case
    {
        int width;
        std::vector<int> darkColumns;
        std::vector<int> printedDots;
    };
    const Case cases[] = {
        // Same width: column for column.
        {576, {0, 7, 8, 300, 575}, {0, 7, 8, 300, 575}},
        // Wider: the middle 576 columns (31 to 606) remain.
        {639, {30, 31, 606, 607}, {0, 575}},
        // Narrower by one: offset 0, the last dot has no source and stays white.
        {575, {0, 574}, {0, 574}},
        // Narrower by two: offset −1, so dots 0 and 575 are white margins.
        {574, {0, 573}, {1, 574}},
        // A narrow page sits in the middle.
        {2, {0, 1}, {287, 288}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const QByteArray stream =
            escPosRaster(pageWithDarkColumns(c.width, 2, c.darkColumns), c.width, 2);
        EXPECT_EQ(dotsOfRow(stream, 0), c.printedDots);
        EXPECT_EQ(dotsOfRow(stream, 1), c.printedDots);
    }
}

TEST(EscPosRaster, SendsBandsOfAtMost128RowsEachWithItsHeader)
{
    const QByteArray stream = escPosRaster(pageWithDarkColumns(576, 300, {}), 576, 300);
    ASSERT_EQ(stream.size(), 2 + 3 * 8 + 300 * 72 + 3);
    EXPECT_EQ(stream.left(2), bytes({0x1B, 0x40}));
    qsizetype at = 2;
    for (int rows : {128, 128, 44}) {
        EXPECT_EQ(stream.mid(at, 8), bytes({0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, rows, 0x00}));
        at += 8 + rows * 72;
    }
    EXPECT_EQ(stream.mid(at), bytes({0x1B, 0x64, 0x04}));

    EXPECT_EQ(escPosRaster(QByteArray(), 576, 0), bytes({0x1B, 0x40, 0x1B, 0x64, 0x04}));
    EXPECT_EQ(escPosJobTrailer(), bytes({0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x00}));
}

TEST(EscPosRaster, PixelsMissingFromAShortBufferPrintWhite)
{
    // Only the first row is present; the second row's dots must not read past the buffer.
    const QByteArray firstRow = pageWithDarkColumns(576, 1, {5});
    const QByteArray stream = escPosRaster(firstRow, 576, 2);
    EXPECT_EQ(dotsOfRow(stream, 0), std::vector<int>{5});
    EXPECT_TRUE(dotsOfRow(stream, 1).empty());
    EXPECT_EQ(escPosRaster(QByteArray(), -3, -1), bytes({0x1B, 0x40, 0x1B, 0x64, 0x04}));
}

// Heights come from a rendered page; one near the int range must neither overflow the row and
// band counts nor ask for gigabytes: beyond the tallest page the stream is empty.
TEST(EscPosRaster, APageTallerThanTheLimitIsRefused)
{
    const struct
    {
        int height;
        bool encoded;
    } cases[] = {
        {kEscPosMaxPageRows, true},
        {kEscPosMaxPageRows + 1, false},
        {std::numeric_limits<int>::max() - kEscPosBandRows + 2, false},
        {std::numeric_limits<int>::max(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const QByteArray stream = escPosRaster(pageWithDarkColumns(576, 1, {3}), 576, c.height);
        if (!c.encoded) {
            // Stops at the first page encoded anyway, before one that would take gigabytes.
            ASSERT_TRUE(stream.isEmpty());
            continue;
        }
        const qsizetype bands = (qsizetype(c.height) + kEscPosBandRows - 1) / kEscPosBandRows;
        ASSERT_EQ(stream.size(), 2 + bands * 8 + qsizetype(c.height) * kEscPosLineBytes + 3);
        EXPECT_EQ(dotsOfRow(stream, 0), std::vector<int>{3});
        EXPECT_EQ(stream.right(3), bytes({0x1B, 0x64, 0x04}));
    }
}

TEST(EscPosRaster, DarknessIsLuminanceOverWhiteBelow160)
{
    struct Case
    {
        int r, g, b, a;
        bool dark;
    };
    const Case cases[] = {
        {255, 0, 0, 255, true},                           // pure red: L about 76
        {160, 160, 160, 255, false},                      // L exactly 160 is not below it
        {159, 159, 159, 255, true},  {0, 0, 0, 0, false}, // fully transparent black is paper
        {0, 0, 0, 128, true},                             // half-covered black: L about 127
        {0, 0, 0, 90, false},                             // lightly covered: L 165
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r << "," << c.g << "," << c.b << "," << c.a);
        EXPECT_EQ(isDarkPixel(c.r, c.g, c.b, c.a), c.dark);
        const QByteArray pixel = bytes({c.r, c.g, c.b, c.a});
        EXPECT_EQ(rgbaToBlackAndWhite(pixel),
                  c.dark ? bytes({0, 0, 0, 255}) : bytes({255, 255, 255, 255}));
    }
}

TEST(RgbaToBlackAndWhite, LeavesBytesOfAnUnfinishedPixelZero)
{
    const QByteArray converted = rgbaToBlackAndWhite(bytes({10, 10, 10, 255, 200, 200, 200}));
    EXPECT_EQ(converted, bytes({0, 0, 0, 255, 0, 0, 0}));
    EXPECT_TRUE(rgbaToBlackAndWhite(QByteArray()).isEmpty());
}

} // namespace
} // namespace orvane
