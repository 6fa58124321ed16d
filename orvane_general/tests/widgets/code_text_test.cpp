#include "widgets/code_text.h"

#include "support/painted_text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::TextRecordingDevice;

// `text` painted right to left, leading-aligned, into `room`; what shows there, left to right.
QString paintedInto(const QString& text, const QRect& room, TextRecordingDevice& device)
{
    QPainter painter(&device);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.setFont(QFont(QGuiApplication::font().family(), 12));
    drawElidedText(&painter, room, Qt::AlignLeading | Qt::AlignVCenter, text);
    return device.shownText(QRectF(0, 0, device.width(), device.height()));
}

TEST(CodeTextTest, CodesReadLeftToRightBesidePersianWords)
{
    const QChar lri(0x2066), pdi(0x2069);
    EXPECT_EQ(isolatedCode(QStringLiteral("1-11-110")), lri + QStringLiteral("1-11-110") + pdi);
    EXPECT_EQ(isolatedCode(QString()), QString());

    // Each between Persian words, as a picker's line or a row's number shows it.
    for (const QString& code :
         {QStringLiteral("1-11-110-1102"), QStringLiteral("ZM-1403-0917"), QStringLiteral("J-1"),
          QStringLiteral("F-1005"), QStringLiteral("۱-۱۱-۱۱۰")}) {
        SCOPED_TRACE(code.toStdString());
        TextRecordingDevice device(QSize(800, 40));
        const QString shown =
            paintedInto(QStringLiteral("حساب ") + isolatedCode(code) + QStringLiteral(" · دارایی"),
                        QRect(0, 0, 800, 40), device);
        EXPECT_TRUE(shown.contains(code)) << shown.toStdString();
    }
    // Without the isolate an account code after a Persian word is laid out from the right.
    TextRecordingDevice bare(QSize(800, 40));
    EXPECT_TRUE(
        paintedInto(QStringLiteral("حساب 1-11-110-1102 · دارایی"), QRect(0, 0, 800, 40), bare)
            .contains(QStringLiteral("1102-110-11-1")));
}

TEST(CodeTextTest, TextTooLongForItsRoomIsCutWithAnEllipsisInsideIt)
{
    const QString line =
        QStringLiteral("12 · فاکتور فروشنده ") + isolatedCode(QStringLiteral("ZM-1403-0917"));
    const QFontMetrics metrics(QFont(QGuiApplication::font().family(), 12));
    const int whole = metrics.horizontalAdvance(line);
    for (const int width : {whole + 20, whole * 3 / 4, whole / 2}) {
        SCOPED_TRACE(width);
        const QString elided = elidedToWidth(line, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(elided), width);
        EXPECT_EQ(elided.count(QChar(0x2066)), elided.count(QChar(0x2069)))
            << "an isolate the cut opened is closed";

        TextRecordingDevice device(QSize(width + 200, 40));
        const QRect room(100, 0, width, 40);
        const QString shown = paintedInto(line, room, device);
        for (const testing::PaintedRun& run : device.runs()) {
            EXPECT_GE(run.box.left(), room.left() - 0.5) << run.text.toStdString();
            EXPECT_LE(run.box.right(), room.right() + 1.5) << run.text.toStdString();
        }
        EXPECT_EQ(shown.contains(QChar(0x2026)), width < whole) << shown.toStdString();
        // What is kept of the number reads in its order, the ellipsis after it; the line's
        // start keeps its place at the right.
        const QString kept = shown.section(QChar(0x2026), 0, 0);
        if (width > whole)
            EXPECT_TRUE(shown.startsWith(QStringLiteral("ZM-1403-0917 "))) << shown.toStdString();
        else
            EXPECT_TRUE(QStringLiteral("ZM-1403-0917").startsWith(kept)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("12"))) << shown.toStdString();
    }
}

// A label holding a link in a padded box: cut with an ellipsis inside its padding as it narrows,
// whole again as it widens, the whole text in the tooltip meanwhile.
TEST(CodeTextTest, AnElidedLabelFollowsItsRoom)
{
    const QString link = QStringLiteral("https://portal.example/p/k9a8b7c6d5e4f3g2h1");
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* label = new QLabel(&window);
    label->setLayoutDirection(Qt::LeftToRight);
    label->setStyleSheet(QStringLiteral("QLabel { padding: 8px 10px; }"));
    showElided(label, link);
    window.show();
    for (const int width : {160, 900, 120}) {
        SCOPED_TRACE(width);
        label->resize(width, 40);
        QCoreApplication::processEvents();
        const bool cut = label->fontMetrics().horizontalAdvance(link) > width - 20;
        const QString shown = label->text();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width())
            << shown.toStdString();
        if (cut) {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(link.startsWith(shown.chopped(1)));
            EXPECT_EQ(label->toolTip(), link);
        } else {
            EXPECT_EQ(shown, link);
            EXPECT_TRUE(label->toolTip().isEmpty());
        }
    }
    showElided(label, QStringLiteral("https://x.ir/a"));
    EXPECT_EQ(label->text(), QStringLiteral("https://x.ir/a"));
}

} // namespace
} // namespace orvane
