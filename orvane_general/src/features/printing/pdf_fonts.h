#pragma once

// The two faces every printed document is set in, and the hook that loads them.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QString>

#include <functional>

namespace orvane {

struct PdfFontFiles
{
    QByteArray bold;
    QByteArray regular;
};

using PdfFontLoader = std::function<QCoro::Task<PdfFontFiles>()>;

// Process-wide and replaceable (a test or another host assigns its own before building). The
// first value reads the regular, then the bold face the program ships, on every call. A face
// that cannot be read fails with std::runtime_error.
extern PdfFontLoader pdfFontLoader;

// The faces of one document, registered while it is built and let go after it.
class PdfFaces
{
public:
    // Throws std::runtime_error when either file is no font.
    explicit PdfFaces(const PdfFontFiles& files);
    ~PdfFaces();
    PdfFaces(const PdfFaces&) = delete;
    PdfFaces& operator=(const PdfFaces&) = delete;

    QFont font(double size, bool bold) const;

private:
    int m_regularId = -1;
    int m_boldId = -1;
    QString m_regular;
    QString m_bold;
};

} // namespace orvane
