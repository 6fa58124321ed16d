#pragma once

// A window signed in to the demo supermarket on the stand-in server, with snack bars and a fake
// clock, for the categories page, the category dialog and picker, the product form and the
// purchase history.

#include "catalog/catalog_providers.h"
#include "catalog/category_controller.h"
#include "catalog/product_list_controller.h"
#include "platform/testing/kept_clock.h"
#include "platform/testing/sync_await.h"
#include "platform/time/clock.h"
#include "platform/ui/snack_bar_host.h"
#include "support/snack_bars.h"
#include "support/stand_in_fixture.h"
#include "support/typing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace orvane::testing {

class CatalogFormsFixture : public StandInFixture
{
protected:
    CatalogFormsFixture() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }

    ~CatalogFormsFixture() override
    {
        window.reset();
        processEvents(5);
        program.reset();
    }

    // `page` in a window `width` wide once the category list has loaded.
    void show(QWidget* page, int width, int height = 800)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(window.get());
        layout->addWidget(page);
        snackBars = new SnackBarHost(window.get(), clock);
        window->resize(width, height);
        window->show();
        processEvents(5);
    }

    void awaitCategories()
    {
        ASSERT_TRUE(driveUntil([&] { return !categories().state().empty(); }));
        processEvents(5);
    }

    ProductCategoryController& categories()
    {
        return program->read(productCategoryControllerProvider.notifier());
    }
    qint64 categoryNamed(const QString& name)
    {
        for (const ProductCategory& category : categories().state())
            if (category.name == name)
                return category.id;
        return 0;
    }

    // The visible one among widgets of that name, in the window or the open modal.
    template<typename W = QWidget> W* find(const QString& key)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (W* widget : top->findChildren<W*>(key))
                if (widget->isVisible())
                    return widget;
        }
        return nullptr;
    }
    bool shown(const QString& key) { return find(key) != nullptr; }
    void click(const QString& key)
    {
        auto* button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << "no visible " << key.toStdString();
        // A check box takes clicks on its box and label only, wherever those sit in the row.
        if (button->isCheckable() && qobject_cast<QCheckBox*>(button))
            button->click();
        else
            QTest::mouseClick(button, Qt::LeftButton);
        processEvents(3);
    }
    void type(const QString& key, const QString& text)
    {
        auto* field = find<QLineEdit>(key);
        ASSERT_NE(field, nullptr) << "no visible " << key.toStdString();
        field->setFocus();
        typeText(field, text);
        processEvents();
    }
    static QWidget* modal()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                return top;
        return nullptr;
    }
    QString labelText(const QString& key)
    {
        auto* label = find<QLabel>(key);
        return label ? label->text() : QString();
    }
    QString snackText() { return testing::snackTextOf(snackBars); }

    FakeClock& clock = testing::keptFakeClock();
    std::unique_ptr<ProviderContainer> program =
        signedInTo(kDemoMarket, {clockProvider.overrideWithValue(static_cast<Clock*>(&clock))});
    std::unique_ptr<QWidget> window;
    SnackBarHost* snackBars = nullptr;
};

} // namespace orvane::testing
