/*
 * Puts a page's main button into the app bar, inside a wrapper widget whose layout keeps 8 pixels
 * free on either side.
 */
#include "widgets/kit/list_page_header.h"

#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace orvane {

QPushButton* addHeaderAddButton(OrvaneSubPageAppBar* bar, const QString& text, const QString& key,
                                std::function<void()> pressed)
{
    auto* slot = new QWidget(bar);
    auto* row = new QHBoxLayout(slot);
    row->setContentsMargins(8, 0, 8, 0);
    auto* add = new QPushButton(text, slot);
    add->setObjectName(key);
    add->setIcon(materialIcon(QStringLiteral("add"), currentOrvaneTheme().scheme.onPrimary, 20));
    add->setIconSize(QSize(20, 20));
    // With the bar as the connection's context, `pressed` is no longer called once the bar is
    // destroyed.
    QObject::connect(add, &QPushButton::clicked, bar,
                     [pressed = std::move(pressed)] { pressed(); });
    row->addWidget(add);
    bar->addAction(slot);
    // The wrapper still owns the button; the pointer is for the caller to adjust it.
    return add;
}

} // namespace orvane
