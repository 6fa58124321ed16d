// The kit's form controls: each field sits under its caption, is read by it, runs in its
// direction and takes only what it should; labels never read their text as markup.

#include "support/typing.h"
#include "widgets/kit/form_controls.h"
#include "widgets/kit/plain_label.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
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

} // namespace
} // namespace orvane
