/*
 * Turns RGBA pages into the one-bit raster commands of a receipt printer, and into plain black and
 * white at the same size. Both ways decide each pixel through isDarkPixel(), so a page comes out
 * with the same black dots in either form. A job is the output of escPosRaster() for each page
 * followed once by escPosJobTrailer(). The functions keep no state.
 */
#include "printing/escpos.h"

#include <algorithm>

namespace orvane {

QByteArray escPosJobTrailer()
{
    static const char bytes[] = {0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x00};
    // The length is given because the last byte is zero and belongs to the command; reading the
    // array as a C string would drop it.
    return QByteArray(bytes, sizeof bytes);
}

bool isDarkPixel(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
{
    // Alpha blends towards white before the brightness is compared with 160. Black at alpha 128
    // becomes 127 and prints; black at alpha 64 becomes 191 and stays white.
    const double a = alpha / 255.0;
    const double r = red * a + (1 - a) * 255;
    const double g = green * a + (1 - a) * 255;
    const double b = blue * a + (1 - a) * 255;
    return 0.299 * r + 0.587 * g + 0.114 * b < 160;
}

QByteArray escPosRaster(const QByteArray& pixels, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (height > kEscPosMaxPageRows)
        return {};
    const auto* data = reinterpret_cast<const unsigned char*>(pixels.constData());
    const qsizetype available = pixels.size() / 4;
    // Positive for a wide page, negative for a narrow one. A width of 800 gives 112, so columns
    // 112 to 687 fill the line; a width of 400 gives -88, so dots 88 to 487 are used and the rest
    // stay white.
    const int offset = (width - kEscPosLineDots) / 2;
    const int firstDot = std::max(0, -offset);
    const int endDot = std::min(kEscPosLineDots, width - offset);

    QByteArray out;
    // Rounded up so a short last band is sent too: 300 rows make three bands of 128, 128 and 44.
    const int bands = (height + kEscPosBandRows - 1) / kEscPosBandRows;
    out.reserve(2 + qsizetype(bands) * 8 + qsizetype(height) * kEscPosLineBytes + 3);
    out.append("\x1B\x40", 2);
    for (int top = 0; top < height; top += kEscPosBandRows) {
        const int rows = std::min(kEscPosBandRows, height - top);
        // Width in bytes and height in rows each go low byte first. The row count must be that of
        // this band, as the printer takes exactly rows × 72 bytes after the header as image data.
        const char header[] = {
            0x1D, 0x76, 0x30, 0x00, kEscPosLineBytes, 0x00, char(rows & 0xFF), char(rows >> 8)};
        out.append(header, sizeof header);
        QByteArray band(qsizetype(rows) * kEscPosLineBytes, '\0');
        for (int row = 0; row < rows; ++row) {
            char* line = band.data() + qsizetype(row) * kEscPosLineBytes;
            const qsizetype rowStart = qsizetype(top + row) * width;
            for (int dot = firstDot; dot < endDot; ++dot) {
                const qsizetype pixel = rowStart + offset + dot;
                // Later dots of the row lie even further on in the buffer, so the rest of the row
                // can be left white.
                if (pixel >= available)
                    break;
                const unsigned char* p = data + pixel * 4;
                // The leftmost dot is the highest bit: dot 10 sets 0x20 in byte 1.
                if (isDarkPixel(p[0], p[1], p[2], p[3]))
                    line[dot / 8] = char(line[dot / 8] | (0x80 >> (dot % 8)));
            }
        }
        out.append(band);
    }
    out.append("\x1B\x64\x04", 3);
    return out;
}

QByteArray rgbaToBlackAndWhite(const QByteArray& pixels)
{
    QByteArray out(pixels.size(), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(pixels.constData());
    // Stops before an incomplete pixel: of 10 bytes, the pixels at 0 and 4 are converted.
    for (qsizetype i = 0; i + 3 < pixels.size(); i += 4) {
        const char shade = isDarkPixel(in[i], in[i + 1], in[i + 2], in[i + 3]) ? 0 : char(0xFF);
        out[i] = shade;
        out[i + 1] = shade;
        out[i + 2] = shade;
        out[i + 3] = char(0xFF);
    }
    return out;
}

} // namespace orvane
