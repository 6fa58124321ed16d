/*
 * Reads the two font files, registers them with Qt's font database and makes fonts from the family
 * names it reports. PdfFaces owns both registrations, so its fonts are to be used while it lives.
 */
#include "features/printing/pdf_fonts.h"

#include <QFile>
#include <QFontDatabase>

#include <stdexcept>

namespace orvane {

namespace {

QByteArray readFace(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("font not readable: " + path.toStdString());
    return file.readAll();
}

QCoro::Task<PdfFontFiles> loadShippedFaces()
{
    PdfFontFiles files;
    files.regular = readFace(QStringLiteral(":/orvane/pdf-fonts/Vazirmatn-Regular.ttf"));
    files.bold = readFace(QStringLiteral(":/orvane/pdf-fonts/Vazirmatn-Bold.ttf"));
    co_return files;
}

// Qt returns a negative id for bytes it cannot use as a font; that leaves the family list empty
// and leads to the throw.
std::pair<int, QString> registerFace(const QByteArray& bytes)
{
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families =
        id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw std::runtime_error("not a font");
    return {id, families.first()};
}

} // namespace

PdfFontLoader pdfFontLoader = loadShippedFaces;

PdfFaces::PdfFaces(const PdfFontFiles& files)
{
    std::tie(m_regularId, m_regular) = registerFace(files.regular);
    // The destructor does not run when a constructor throws, so the regular face has to be
    // released here.
    try {
        std::tie(m_boldId, m_bold) = registerFace(files.bold);
    } catch (...) {
        QFontDatabase::removeApplicationFont(m_regularId);
        throw;
    }
}

PdfFaces::~PdfFaces()
{
    QFontDatabase::removeApplicationFont(m_boldId);
    QFontDatabase::removeApplicationFont(m_regularId);
}

QFont PdfFaces::font(double size, bool bold) const
{
    QFont font(bold ? m_bold : m_regular);
    // If both files report the same family name, the weight is what tells the two faces apart.
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setPointSizeF(size);
    font.setWordSpacing(1.2);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Only the document's faces: a missing glyph must not be drawn from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace orvane
