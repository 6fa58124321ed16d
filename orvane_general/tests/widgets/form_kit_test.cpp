// The kit's form controls: each field sits under its caption, is read by it, runs in its
// direction and takes only what it should; labels never read their text as markup.

#include "platform/testing/sync_await.h"
#include "support/typing.h"
#include "widgets/form_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/kit/form_controls.h"
#include "widgets/kit/plain_label.h"
#include "widgets/kit/record_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace orvane {
namespace {

struct FieldCase
{
    const char* name;
    std::function<QLineEdit*(QVBoxLayout*, QWidget*)> make;
    Qt::LayoutDirection direction;
    QString typed;
    QString kept;
};

class FormKitFieldTest : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(FormKitFieldTest, TheFieldSitsUnderItsCaptionIsReadByItAndKeepsWhatItAllows)
{
    const FieldCase& c = GetParam();
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(&page);
    QLineEdit* field = c.make(column, &page);

    ASSERT_EQ(column->count(), 2);
    auto* caption = qobject_cast<QLabel*>(column->itemAt(0)->widget());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(column->itemAt(1)->widget(), field);
    EXPECT_EQ(field->objectName(), QStringLiteral("the-key"));
    EXPECT_EQ(field->accessibleName(), caption->text());
    EXPECT_EQ(field->layoutDirection(), c.direction);

    page.show();
    field->setFocus();
    testing::typeText(field, c.typed);
    EXPECT_EQ(field->text(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormKitFieldTest,
    ::testing::Values(
        FieldCase{"name",
                  [](QVBoxLayout* column, QWidget* parent) {
                      return addCaptionedField(column, QStringLiteral("نام"),
                                               QStringLiteral("the-key"), parent);
                  },
                  Qt::RightToLeft, QStringLiteral("علی ۱"), QStringLiteral("علی ۱")},
        FieldCase{"password",
                  [](QVBoxLayout* column, QWidget* parent) {
                      return addCaptionedField(column, QStringLiteral("رمز عبور"),
                                               QStringLiteral("the-key"), parent,
                                               FieldDirection::leftToRight);
                  },
                  Qt::LeftToRight, QStringLiteral("ab1"), QStringLiteral("ab1")},
        FieldCase{"mobile",
                  [](QVBoxLayout* column, QWidget* parent) {
                      return addMobileField(column, QStringLiteral("شماره موبایل"),
                                            QStringLiteral("the-key"), parent);
                  },
                  Qt::LeftToRight, QStringLiteral("0912"), QStringLiteral("0912")},
        FieldCase{"code",
                  [](QVBoxLayout* column, QWidget* parent) {
                      return addCodeField(column, QStringLiteral("کد تأیید"),
                                          QStringLiteral("the-key"), 5, parent);
                  },
                  // Other scripts' digits become Latin, letters are refused, the sixth digit too.
                  Qt::LeftToRight, QStringLiteral("۱2a٣4567"), QStringLiteral("12345")}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(FormKitErrorTest, AFieldsErrorLineIsKeyedAndHiddenUntilACheckFails)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    QLabel* line = addFieldError(column, QStringLiteral("the-error"), &page);
    page.show();
    EXPECT_EQ(line->objectName(), QStringLiteral("the-error"));
    EXPECT_EQ(column->itemAt(0)->widget(), line);
    EXPECT_FALSE(line->isVisible());
}

// A busy button of its text's width, at the start of its column, keeps that width while its
// spinner stands in for the text, and has it again when the request is over.
TEST(BusyButtonTest, ANaturalWidthButtonKeepsItsWidthWhileBusy)
{
    QWidget column;
    column.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&column);
    auto* button = new BusyButton(QStringLiteral("شروع رایگان"), QStringLiteral("busy"));
    layout->addWidget(button, 0, Qt::AlignLeading);
    column.resize(600, 200);
    column.show();
    QCoreApplication::processEvents();
    const int idle = button->width();
    ASSERT_LT(idle, 300);
    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy" : "idle again");
        button->setBusy(busy);
        layout->activate();
        EXPECT_EQ(button->width(), idle);
        EXPECT_EQ(button->text(), busy ? QString() : QStringLiteral("شروع رایگان"));
        EXPECT_EQ(button->isEnabled(), !busy);
    }
}

TEST(PlainLabelTest, MarkupInATextIsShownAsWritten)
{
    QWidget page;
    const QString markup = QStringLiteral("<b>پیام</b>");
    for (QLabel* label :
         {plainLabel(markup, &page), plainLabel(markup, TextRole::bodySmall, Ink::muted, &page)}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), markup);
        EXPECT_TRUE(label->wordWrap());
    }
}

// The frame's card stands at the frame's width, centred by its layout, whatever widths the window
// went through before: a side margin left from a wider window must not hold the column wide, nor
// push the card off the middle. The body wraps a line, as most forms do.
TEST(RecordFormFrameTest, TheCardIsCentredAtTheFramesWidthAfterAnyResize)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto* outer = new QVBoxLayout(&page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(plainLabel(
        QStringLiteral(
            "یادداشتی که در پهنای کم به چند خط می‌شکند و "
            "در پهنای زیاد در یک خط می‌ماند."),
        body));
    column->addWidget(new QLineEdit(body));
    constexpr int kWidth = 720;
    constexpr int kMargin = 16;
    outer->addWidget(
        RecordForm::framed(body, {QStringLiteral("frame-scroll"), QStringLiteral("frame-card"),
                                  kWidth, QMargins(20, 20, 20, 20), kMargin}));
    auto* scroll = page.findChild<QScrollArea*>(QStringLiteral("frame-scroll"));
    auto* card = page.findChild<QWidget*>(QStringLiteral("frame-card"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(card, nullptr);
    page.resize(1920, 900);
    page.show();
    testing::processEvents();

    for (const int width : {1200, 1920, 1201, 500, 1199, 761, 1000}) {
        SCOPED_TRACE(width);
        page.resize(width, 900);
        testing::processEvents(3);
        const QWidget* viewport = scroll->viewport();
        const QRect shown(card->mapTo(viewport, QPoint(0, 0)), card->size());
        EXPECT_EQ(shown.width(), std::min(kWidth, viewport->width() - 2 * kMargin));
        EXPECT_LE(std::abs(shown.left() - (viewport->width() - shown.right() - 1)), 1)
            << "the card stands at " << shown.left() << ".." << shown.right() << " of "
            << viewport->width();
    }
}

// Under the application's style sheet every widget of a tree is restyled each time the tree is
// given a new parent: the scrolling column's content is made in place and never moved.
TEST(ScrollingColumnTest, TheColumnIsMadeWhereItStaysInsideTheAreasParent)
{
    struct ParentChanges : QObject
    {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::ParentChange;
            return false;
        }
    } changes;

    QWidget page;
    QWidget* field = nullptr;
    QWidget* column = nullptr;
    QScrollArea* area = centredScrollingColumn(
        420, 24, true,
        [&](QWidget* parent) {
            column = new QWidget(parent);
            column->installEventFilter(&changes);
            field = new QLineEdit(column);
            field->installEventFilter(&changes);
            return column;
        },
        &page);

    ASSERT_NE(column, nullptr);
    EXPECT_EQ(area->parentWidget(), &page);
    EXPECT_TRUE(area->widget()->isAncestorOf(field));
    EXPECT_EQ(changes.count, 0) << "the column or its field was moved after it was made";
}

} // namespace
} // namespace orvane
