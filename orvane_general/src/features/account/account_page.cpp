/*
 * Stacks the sub-page header, which is given the router, above the account view. The view sits in
 * a ResponsiveCenter with a maximum width of 560 and takes the height left over.
 */
#include "features/account/account_page.h"

#include "features/account/account_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"

#include <QVBoxLayout>

namespace orvane {

AccountPage::AccountPage(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* layout = bareColumn(this, 0);
    layout->addWidget(new OrvaneSubPageAppBar(kTitle, container.read(routerProvider).get(), this));
    m_view = new AccountView(container);
    layout->addWidget(new ResponsiveCenter(m_view, kMaxWidth, this), 1);
}

} // namespace orvane
