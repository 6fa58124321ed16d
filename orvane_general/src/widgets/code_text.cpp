#include "widgets/code_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QStyle>

namespace orvane {
namespace {

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kRightToLeftIsolate = 0x2067;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;

// The isolates `text` opens and does not close.
int openIsolates(const QString& text)
{
    int open = 0;
    for (const QChar c : text) {
        if (c == kLeftToRightIsolate || c == kRightToLeftIsolate || c == kFirstStrongIsolate)
            ++open;
        else if (c == kPopIsolate && open > 0)
            --open;
    }
    return open;
}

} // namespace

QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width,
                      Qt::TextElideMode mode)
{
    QString elided = metrics.elidedText(text, mode, width);
    elided += QString(openIsolates(elided), QChar(kPopIsolate));
    return elided;
}

void drawElidedText(QPainter* painter, const QRect& rect, Qt::Alignment alignment,
                    const QString& text, Qt::TextElideMode mode)
{
    const QFontMetrics metrics(painter->font(), painter->device());
    const Qt::Alignment shown =
        QStyle::visualAlignment(painter->layoutDirection(), alignment) | Qt::AlignAbsolute;
    painter->drawText(rect, int(shown) | Qt::TextSingleLine,
                      elidedToWidth(text, metrics, rect.width(), mode));
}

} // namespace orvane
