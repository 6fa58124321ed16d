// The wheel over a form: it scrolls the page past every value control it passes without the
// focus, and turns only the one that has it. The wheel is delivered as the window system's is
// (to the widget under the pointer, spontaneous), so Qt's own focus-by-wheel and propagation
// take part.

#include "platform/ui/wheel_scrolls_pages.h"

#include "platform/testing/sync_await.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace orvane {
namespace {

using testing::processEvents;

struct WheelCase
{
    const char* name;
    std::function<QWidget*()> make;
    std::function<QString(QWidget*)> value;
};

void PrintTo(const WheelCase& c, std::ostream* os)
{
    *os << c.name;
}

class WheelTest : public ::testing::TestWithParam<WheelCase>
{
protected:
    WheelTest()
    {
        wheelScrollsPastUnfocusedFields(*qApp);
        window.setGeometry(100, 100, 360, 300);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(scroll);
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        column->addWidget(other);
        column->addSpacing(40);
        control = GetParam().make();
        column->addWidget(control);
        column->addSpacing(900);
        scroll->setWidget(form);
        scroll->setWidgetResizable(true);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus(Qt::TabFocusReason);
    }

    // One notch down over the middle of the control, as the window system hands it in.
    void wheelOverControl()
    {
        const QPoint inWindow = control->mapTo(&window, control->rect().center());
        QWidget* under = window.childAt(inWindow);
        ASSERT_TRUE(under == control || control->isAncestorOf(under));
        QWheelEvent wheel(under->mapFrom(&window, QPointF(inWindow)),
                          window.mapToGlobal(QPointF(inWindow)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // As the window delivers it: sendEvent() would take its spontaneity away.
        qApp->notify(under, &wheel);
        processEvents();
    }

    QWidget window;
    QScrollArea* scroll = new QScrollArea;
    QLineEdit* other = new QLineEdit;
    QWidget* control = nullptr;
};

TEST_P(WheelTest, TheWheelScrollsThePageUnlessTheControlHasTheFocus)
{
    const WheelCase& c = GetParam();
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    const QString before = c.value(control);

    wheelOverControl();
    EXPECT_GT(bar->value(), 0) << "the page did not scroll";
    EXPECT_EQ(c.value(control), before);
    EXPECT_FALSE(control->hasFocus()) << "the wheel took the focus";

    // Focused, the wheel is the control's: its value turns and the page stays.
    bar->setValue(0);
    control->setFocus(Qt::TabFocusReason);
    wheelOverControl();
    EXPECT_NE(c.value(control), before);
    EXPECT_EQ(bar->value(), 0);
}

// A wheel the program sends itself is not propagated by Qt: it still reaches the page.
TEST_P(WheelTest, AWheelSentFromInsideTheProgramReachesThePageToo)
{
    const WheelCase& c = GetParam();
    const QString before = c.value(control);
    const QPointF centre = control->rect().center();
    QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &wheel);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(c.value(control), before);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, WheelTest,
    ::testing::Values(
        WheelCase{"dropDown",
                  [] {
                      auto* box = new QComboBox;
                      box->addItems({QStringLiteral("خودکار"), QStringLiteral("فقط پایش")});
                      return box;
                  },
                  [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        WheelCase{"numberField",
                  [] {
                      auto* spin = new QSpinBox;
                      spin->setRange(0, 100);
                      spin->setValue(50);
                      return spin;
                  },
                  [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }},
        WheelCase{
            "dateField", [] { return new QDateEdit(QDate(2024, 3, 20)); },
            [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }},
        WheelCase{"slider",
                  [] {
                      auto* slider = new QSlider(Qt::Horizontal);
                      slider->setRange(0, 100);
                      slider->setValue(50);
                      return slider;
                  },
                  [](QWidget* w) { return QString::number(static_cast<QSlider*>(w)->value()); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane
