// Multi-line fields in a right-to-left window: where their lines sit as the text in them changes,
// read from the laid-out lines and the cursor rather than from the options set; and where a
// one-line field's caret stands.

#include "platform/ui/text_follows_its_direction.h"

#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using testing::processEvents;

enum class Side { left, right };

// Where the field's first line of text sits, or its cursor when it holds none.
Side sideOf(QPlainTextEdit& field)
{
    processEvents();
    const int middle = field.viewport()->width() / 2;
    const QTextBlock first = field.document()->firstBlock();
    if (first.text().isEmpty())
        return field.cursorRect().center().x() > middle ? Side::right : Side::left;
    const QRectF line = first.layout()->lineAt(0).naturalTextRect();
    EXPECT_LT(line.width(), middle) << "the text must not fill the line";
    return line.center().x() > middle ? Side::right : Side::left;
}

// A one-line field with its caret where Qt paints it.
class CaretField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    Side caretSide()
    {
        processEvents();
        grab(); // the field places its text when painted
        return cursorRect().center().x() > width() / 2 ? Side::right : Side::left;
    }
};

struct TextCase
{
    const char* what;
    QString text;
    Side side;
};

TEST(TextFollowsItsDirectionTest, EachTextSitsAtTheEdgeItStartsFrom)
{
    const std::vector<TextCase> cases{
        {"Persian", QStringLiteral("تهران، خیابان آزادی"), Side::right},
        {"Latin", QStringLiteral("12 Main St."), Side::left},
        {"Persian after digits", QStringLiteral("۱۲ خیابان"), Side::right},
        {"Latin after a Persian line", QStringLiteral("Tehran\nتهران"), Side::left},
        {"only digits", QStringLiteral("1403"), Side::right},
        {"empty", QString(), Side::right},
    };
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* field = new QPlainTextEdit(&window);
    field->resize(400, 120);
    followTextDirection(field);
    window.show();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        field->setPlainText(c.text);
        EXPECT_EQ(sideOf(*field), c.side);
    }

    // Typed over: the side changes with the first letter.
    field->clear();
    field->setFocus();
    field->insertPlainText(QStringLiteral("abc"));
    EXPECT_EQ(sideOf(*field), Side::left);
    field->selectAll();
    field->insertPlainText(QStringLiteral("سلام"));
    EXPECT_EQ(sideOf(*field), Side::right);

    // Nothing that decides follows the field's own direction, also when it changes.
    field->clear();
    window.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(sideOf(*field), Side::left);
}

TEST(TextFollowsItsDirectionTest, EveryFieldShownInTheApplicationFollowsItsText)
{
    textFieldsFollowTheirText(*qApp);
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* field = new QPlainTextEdit(&window);
    field->resize(400, 120);
    window.show();
    field->setPlainText(QStringLiteral("تهران"));
    EXPECT_EQ(sideOf(*field), Side::right);
    auto* line = new CaretField(&window);
    line->resize(300, 40);
    line->show();
    EXPECT_EQ(line->caretSide(), Side::right);
}

struct LineCase
{
    const char* what;
    QString placeholder;
    Qt::Alignment alignment; // 0: as made
    QString text;
    Side side;
};

TEST(TextFollowsItsDirectionTest, AnEmptyLineFieldHasItsCaretAtItsStartEdge)
{
    const QString persian = QStringLiteral("جستجوی محصول");
    const std::vector<LineCase> cases{
        {"empty", {}, {}, {}, Side::right},
        {"empty under a Persian placeholder", persian, {}, {}, Side::right},
        {"empty under a Latin placeholder", QStringLiteral("https://"), {}, {}, Side::left},
        {"aligned on purpose", {}, Qt::AlignLeft | Qt::AlignAbsolute, {}, Side::left},
        {"Persian typed", persian, {}, QStringLiteral("شیر"), Side::right},
        {"Latin typed", persian, {}, QStringLiteral("abc"), Side::left},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto* field = new CaretField(&window);
        field->resize(300, 40);
        field->setPlaceholderText(c.placeholder);
        if (c.alignment)
            field->setAlignment(c.alignment);
        followTextDirection(field);
        window.show();
        field->setFocus();
        field->setText(c.text);
        EXPECT_EQ(field->caretSide(), c.side);
    }

    // Emptied again after Latin text, and in a left-to-right window.
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* field = new CaretField(&window);
    field->resize(300, 40);
    followTextDirection(field);
    window.show();
    field->setText(QStringLiteral("abc"));
    field->clear();
    EXPECT_EQ(field->caretSide(), Side::right);
    window.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(field->caretSide(), Side::left);
}

} // namespace
} // namespace orvane
