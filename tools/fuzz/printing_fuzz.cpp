// Feeds arbitrary bytes to the network receipt printer's address parser and to the raster
// encoders. An address that reads must hold the grammar's promises and read back the same; a
// page of any size and any alpha must encode to exactly its bands and rows, a page taller than
// the encoder takes (up to the int range) to nothing, and reading past the pixels given or an
// overflow is a finding (the sanitizers see it).
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "printing/escpos.h"
#include "printing/thermal_printer_client.h"
#include "tools/fuzz/fuzz_support.h"

#include <QRegularExpression>

#include <limits>

namespace {

using namespace orvane;

[[noreturn]] void finding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

void readAddress(const QString& text)
{
    static const QRegularExpression hostShape(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.\\-]*[A-Za-z0-9])?$"));
    const auto address = ThermalPrinterClient::parseAddress(text);
    if (!address)
        return;
    if (!hostShape.match(address->host).hasMatch())
        finding("a host of the wrong shape was read", text);
    if (address->port && (*address->port <= 0 || *address->port >= 65536))
        finding("a port out of range was read", text);
    const QString written =
        address->port ? address->host + QStringLiteral(":%1").arg(*address->port) : address->host;
    if (ThermalPrinterClient::parseAddress(written) != address)
        finding("an address does not read back", text);
}

void encodePage(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return;
    // Two bytes of width (up to 1023), one of height (up to 255, so two bands and more), then
    // pixels that may fall short of the page.
    const int width = ((data[0] << 8) | data[1]) & 0x3FF;
    const int height = data[2];
    const QByteArray pixels(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const QByteArray stream = escPosRaster(pixels, width, height);
    const int bands = (height + kEscPosBandRows - 1) / kEscPosBandRows;
    if (stream.size() != 2 + bands * 8 + height * kEscPosLineBytes + 3)
        finding("a page encoded to the wrong length", QString::number(stream.size()));
    // The same pixels as a page too tall to encode, up to the largest int.
    const int tall = std::numeric_limits<int>::max() - ((data[0] << 8 | data[1]) << 8 | height);
    if (!escPosRaster(pixels, width, tall).isEmpty())
        finding("a page too tall was encoded", QString::number(tall));
    const QByteArray converted = rgbaToBlackAndWhite(pixels);
    if (converted.size() != pixels.size())
        finding("the black-and-white form changed the length", QString::number(pixels.size()));
    for (qsizetype i = 0; i + 3 < converted.size(); i += 4) {
        const uchar shade = uchar(converted[i]);
        if ((shade != 0 && shade != 255) || uchar(converted[i + 1]) != shade ||
            uchar(converted[i + 2]) != shade || uchar(converted[i + 3]) != 255)
            finding("a pixel is neither black nor white", QString::number(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    readAddress(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    encodePage(data, size);
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
