/*
 * Cuts texts to a width with an ellipsis and mends the bidirectional isolates that the cut leaves
 * open. The label path and the painter path both cut first, then count the open isolates and
 * append as many closing characters. For labels, an event filter keeps the whole text and cuts
 * from that each time, so a label that grows shows more again.
 */
#include "widgets/code_text.h"

#include "widgets/row_painting.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QRect>
#include <QStyle>

#include <algorithm>
#include <utility>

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
        // A closing character with nothing open is ignored, so it cannot cancel a later opening: a
        // closer followed by an opener counts 1, not 0.
        if (c == kLeftToRightIsolate || c == kRightToLeftIsolate || c == kFirstStrongIsolate)
            ++open;
        else if (c == kPopIsolate && open > 0)
            --open;
    }
    return open;
}

// Cuts the label's whole text again whenever its room changes.
class ElideOnResize final : public QObject
{
public:
    // The label is the parent, so the filter dies with it and showElided can find it again among
    // the label's children.
    ElideOnResize(QLabel* label, QString text, Qt::TextElideMode mode)
        : QObject(label), m_label(label), m_text(std::move(text)), m_mode(mode)
    {
        label->installEventFilter(this);
        apply();
    }

    void reset(QString text, Qt::TextElideMode mode)
    {
        m_text = std::move(text);
        m_mode = mode;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label &&
            (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
             event->type() == QEvent::StyleChange))
            apply();
        // The event is only observed; the label still handles it.
        return false;
    }

private:
    void apply()
    {
        // QLabel's margin is not part of its contents rectangle, so it comes off on both sides.
        const int room = m_label->contentsRect().width() - 2 * m_label->margin();
        const QString shown =
            elidedToWidth(m_text, m_label->fontMetrics(), std::max(0, room), m_mode);
        if (m_label->text() != shown)
            m_label->setText(shown);
        m_label->setToolTip(shown == m_text ? QString() : m_text);
    }

    QLabel* m_label;
    QString m_text;
    Qt::TextElideMode m_mode;
};

} // namespace

void alignAtColumnStart(QLabel* label)
{
    // The side is fixed for the direction at the time of the call; after a change of direction
    // this has to be called again.
    const bool rightToLeft = label->layoutDirection() == Qt::RightToLeft;
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                        (rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

void showElided(QLabel* label, const QString& text, Qt::TextElideMode mode)
{
    // Its room comes from the layout, never from the text it is cut to.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    // One filter per label: two would each write their own text at every resize.
    if (auto* elider = label->findChild<ElideOnResize*>(QString(), Qt::FindDirectChildrenOnly))
        elider->reset(text, mode);
    else
        new ElideOnResize(label, text, mode);
}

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
    // The leading side is resolved to left or right here, and AlignAbsolute keeps drawText from
    // mirroring it a second time.
    const Qt::Alignment shown =
        QStyle::visualAlignment(painter->layoutDirection(), alignment) | Qt::AlignAbsolute;
    // Rows paint it on every frame: cut once.
    QString elided = elidedRowText(painter->font(), text, rect.width(), mode);
    elided += QString(openIsolates(elided), QChar(kPopIsolate));
    painter->drawText(rect, int(shown) | Qt::TextSingleLine, elided);
}

} // namespace orvane
