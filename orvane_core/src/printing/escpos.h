#pragma once

// The byte stream of an ESC/POS raster job for an 80 mm, 203 dpi network receipt printer, and
// the black-and-white form of a page that card terminals print. Pages arrive as 8-bit RGBA
// pixels, rows top to bottom with no gap bytes.

#include <QByteArray>

namespace orvane {

// Dots on one printed line, and the bytes they pack into.
inline constexpr int kEscPosLineDots = 576;
inline constexpr int kEscPosLineBytes = kEscPosLineDots / 8;
// Rows sent with one raster command.
inline constexpr int kEscPosBandRows = 128;
// The tallest page encoded: longer than any roll (125 m of paper at 8 dots a millimetre), and
// far enough below the int range that counting its rows and bands cannot overflow.
inline constexpr int kEscPosMaxPageRows = 1'000'000;

// Fed after the last page of a job: feed four lines, then feed to the cutter and cut partly.
QByteArray escPosJobTrailer();

// Whether an RGBA pixel prints black once composited over white paper.
bool isDarkPixel(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);

// One page: initialise, the rows in bands of at most 128, then a four-line feed. A page wider
// than the line is cut to its middle; a narrower one is centred. Pixels the buffer does not hold
// (a buffer shorter than width × height × 4) print white. A page taller than kEscPosMaxPageRows
// is refused: the stream is empty.
QByteArray escPosRaster(const QByteArray& pixels, int width, int height);

// Every whole pixel pure black or pure white and opaque; bytes after the last whole pixel stay 0.
QByteArray rgbaToBlackAndWhite(const QByteArray& pixels);

} // namespace orvane
