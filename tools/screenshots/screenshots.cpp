// Writes a PNG of every screen state listed below, in the light and dark themes at a compact and
// an expanded width (and a medium one for scenes that ask), and every one at 1920x1080 as a
// maximised window shows it: <scene>-<theme>-<width>.png in the folder given as the first argument.
// The screens talk to a stand-in server inside this process, as the program talks to its own.

#include "account/account_providers.h"
#include "api/api_providers.h"
#include "api/connection_status.h"
#include "app/app_fonts.h"
#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "features/account/account_page.h"
#include "features/account/account_view.h"
#include "features/account/code_sending.h"
#include "features/account/mobile_change_sheet.h"
#include "features/account/password_sheet.h"
#include "features/auth/login_page.h"
#include "features/auth/otp_login_form.h"
#include "features/onboarding/starting_page.h"
#include "features/tenant/tenant_picker_page.h"
#include "nav/nav_providers.h"
#include "nav/rail_visibility_controller.h"
#include "nav/routes.h"
#include "platform/router/error_screen.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_storage.h"
#include "platform/ui/detached.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "preferences/user_preferences_state.h"
#include "support/local_scope.h"
#include "tools/screenshots/account_services_scene.h"
#include "tools/screenshots/accounting_scene.h"
#include "tools/screenshots/card_payment_scene.h"
#include "tools/screenshots/catalog_forms_scene.h"
#include "tools/screenshots/cheques_scene.h"
#include "tools/screenshots/connected_business_scene.h"
#include "tools/screenshots/fiscal_year_scene.h"
#include "tools/screenshots/home_scene.h"
#include "tools/screenshots/import_scene.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/invoice_detail_scene.h"
#include "tools/screenshots/invoice_documents_scene.h"
#include "tools/screenshots/invoice_form_parts_scene.h"
#include "tools/screenshots/invoice_form_scene.h"
#include "tools/screenshots/invoice_letterhead_scene.h"
#include "tools/screenshots/invoice_payments_scene.h"
#include "tools/screenshots/invoice_print_scene.h"
#include "tools/screenshots/invoice_returns_scene.h"
#include "tools/screenshots/invoice_settlement_scene.h"
#include "tools/screenshots/invoices_scene.h"
#include "tools/screenshots/invoicing_settings_scene.h"
#include "tools/screenshots/mudian_pages_scene.h"
#include "tools/screenshots/mudian_scene.h"
#include "tools/screenshots/parties_scene.h"
#include "tools/screenshots/party_debt_reminder_scene.h"
#include "tools/screenshots/party_detail_scene.h"
#include "tools/screenshots/party_form_scene.h"
#include "tools/screenshots/pickers_scene.h"
#include "tools/screenshots/portal_scene.h"
#include "tools/screenshots/price_radar_pages_scene.h"
#include "tools/screenshots/price_radar_scene.h"
#include "tools/screenshots/product_picker_scene.h"
#include "tools/screenshots/products_scene.h"
#include "tools/screenshots/purchases_scene.h"
#include "tools/screenshots/record_payment_scene.h"
#include "tools/screenshots/setup_scene.h"
#include "tools/screenshots/treasury_scene.h"
#include "tools/screenshots/update_scene.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/account_menu_button.h"
#include "widgets/app_shell.h"
#include "widgets/asset_bundle.h"
#include "widgets/charts/orvane_area_chart.h"
#include "widgets/charts/orvane_bar_chart.h"
#include "widgets/charts/orvane_chart_frame.h"
#include "widgets/command_palette.h"
#include "widgets/connection_banner.h"
#include "widgets/empty_state_view.h"
#include "widgets/error_state_view.h"
#include "widgets/list_search_bar.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/paged_list_footer.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"
#include "widgets/update_banner.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

using namespace orvane;

namespace {

// Lets the event loop run until `done` holds or a few seconds pass.
bool settle(const std::function<bool()>& done, int limitMs = 4000)
{
    // The condition is tested before the first turn of the event loop, so a state that already
    // holds costs no time. It is called again on each turn and once more at the end, so it has to
    // bear repeated calls; several callers use it to assign the widget or text they look for, and
    // then hold the result of the last call.
    QElapsedTimer timer;
    timer.start();
    // Each turn handles the pending events for at most about 10 ms and then asks again. The limit
    // is checked only between turns, so a slow event handler can carry the wait past it.
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Tests once more instead of reporting the timeout, so a condition that came true in the last
    // turn still counts as met. A wait that runs out ends nothing: the callers carry on, and the
    // scene is grabbed in whatever state it has reached.
    return done();
}

// The condition never holds, so the whole time is used up. Events keep being handled meanwhile,
// which a plain sleep would not allow: layouts, timers and replies to requests go on while the
// scene waits.
void pause(int ms)
{
    settle([] { return false; }, ms);
}

// Searches the whole tree below `root` by object name and type and takes the first match. Dialogs
// that are children of the page are found too, although they are windows of their own. A missing
// key gives null and a line on stderr, so the run goes on and every caller has to test the result.
template<typename T> T* find(QWidget* root, const QString& key)
{
    T* found = root->findChild<T*>(key);
    if (!found)
        std::fprintf(stderr, "screenshots: no %s\n", qPrintable(key));
    return found;
}

// Sends a real press and release to the middle of the button, so it goes the way of a user's
// click. A disabled button does not react to it, which is why the multi-step scenes wait for a
// button to be enabled first.
void click(QWidget* root, const QString& key)
{
    if (auto* button = find<QAbstractButton>(root, key))
        QTest::mouseClick(button, Qt::LeftButton);
}

// Sends the text key by key, so the field's validator and the handlers for edited text run as they
// do for a user; setText would not emit textEdited. The keys go in at the cursor and do not clear
// what the field already holds.
void type(QWidget* root, const QString& key, const QString& text)
{
    if (auto* field = find<QLineEdit>(root, key)) {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
}

// One constant serves for signing in, for requesting a code and for looking up the code that was
// sent. The lookup goes by number, so the number typed and the number asked for have to be the
// same.
const QString kDemoMobile = QString::fromUtf8(standin::kDemoMobile);

// A maximised window of a full-HD screen.
constexpr int kMaximisedWidth = 1920;
// Used only together with the width of 1920; at the other widths main makes the page 800 high.
constexpr int kMaximisedHeight = 1080;

// One entry of the list main walks through. Main calls `build` with a fresh container, shows the
// page, runs `prepare` if there is one, and then grabs. The callables are kept and run long after
// the function that made them has returned, so they have to hold their data by value.
struct Scene
{
    // Becomes the first part of the picture's file name and is what the second program argument is
    // compared with. Two scenes of one name would write over each other's files.
    QString name;
    // Returns a page without a parent; main takes ownership and deletes it after the grab. Scenes
    // that bring their own server and container ignore the one they are given.
    std::function<QWidget*(ProviderContainer&)> build;
    // Brings the shown screen into the state to grab.
    std::function<void(QWidget*, ProviderContainer&)> prepare;
    // The widths to grab it at; none: the compact and the expanded one. Every scene is grabbed
    // maximised too.
    std::vector<int> widths{};

    // Main asks this for 400, 800, 1280 and 1920, so another width in `widths` would have no
    // effect. An empty list answers yes to 400, 1280 and 1920; {800, 1280} answers yes to 800,
    // 1280 and 1920.
    bool grabbedAt(int width) const
    {
        // Answered before the list is looked at, so no scene has to name this width and none can
        // opt out of it.
        if (width == kMaximisedWidth)
            return true;
        return widths.empty() ? width == 400 || width == 1280
                              : std::find(widths.begin(), widths.end(), width) != widths.end();
    }
};

// Puts the signed-in state straight into the controller, without a login request. `active` is the
// id of one of the two businesses: 1 makes the user an owner, 2 a member of staff. The builders
// call it before they create their widgets, so the first thing a page reads is the signed-in
// state.
void signInAs(ProviderContainer& container, std::optional<qint64> active)
{
    container.read(authControllerProvider.notifier())
        .setState(AuthAuthenticated{{Tenant{1, QStringLiteral("فروشگاه دیجیتال آرین"),
                                            TenantStatus::active, TenantRole::owner},
                                     Tenant{2, QStringLiteral("سوپرمارکت برادران رضایی"),
                                            TenantStatus::active, TenantRole::staff}},
                                    active});
}

// The shared components side by side, as the list and dashboard screens will place them.
QWidget* componentGallery(ProviderContainer& c)
{
    // The page has no parent because main owns it. The container is needed only for the clock of
    // the search bar; the callbacks are empty, since the gallery is looked at and not used.
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OrvaneSubPageAppBar(QStringLiteral("نمونه‌ی اجزای صفحه"),
                                             nullptr, page));
    auto* scroll = new QScrollArea(page);
    // Lets the body take the width of the viewport, so the same gallery reflows from 400 to 1920.
    // Without it the body would keep the size of its own hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    auto* search = new ListSearchBar(
        *c.read(clockProvider), QStringLiteral("جستجوی فاکتور"), QString(), [](const QString&) {},
        body);
    // The start is set and the end left open, so one row shows a chosen date beside an unchosen
    // one. The date is fixed, which keeps the pictures alike from one day to the next.
    search->setDateRange(QDate(2024, 4, 24), std::nullopt, QStringLiteral("از تاریخ"),
                         QStringLiteral("تا تاریخ"), [](auto, auto) {});
    column->addWidget(search);

    const QStringList months{QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"),
                             QStringLiteral("خرداد"),   QStringLiteral("تیر"),
                             QStringLiteral("مرداد"),   QStringLiteral("شهریور"),
                             QStringLiteral("مهر")};
    std::vector<OrvaneChartPoint> points;
    std::vector<OrvaneBarGroup> groups;
    for (int i = 0; i < months.size(); ++i) {
        // A saw-tooth on a rising line, so the curve has both peaks and a trend: the first four
        // values are 12,000,000, 27,500,000, 43,000,000 and 22,500,000.
        points.push_back({months[i], 12'000'000LL * (i % 3 + 1) + 3'500'000LL * i});
        // Only the first four months get bars. The two values run against each other, from
        // 9,000,000 and 26,000,000 in the first month to 36,000,000 and 6,500,000 in the fourth,
        // so each series is the taller one somewhere. Their order has to match the order of names
        // and colours given to setSeries below.
        if (i < 4)
            groups.push_back({months[i], {9'000'000.0 * (i + 1), 6'500'000.0 * (4 - i)}});
    }
    auto* salesCard = new SoftCard(nullptr, body);
    salesCard->setPadding(QMargins(16, 16, 16, 16));
    auto* area = new OrvaneAreaChart;
    auto* header = new QLabel(QStringLiteral("فروش هفت ماه اخیر"));
    area->setHeader(header);
    area->setSummary(QStringLiteral("نمودار فروش"));
    area->setEmptyText(QStringLiteral("هنوز داده‌ای برای نمایش نیست."));
    // Animation is off before the points go in, because a grab part way through one would show an
    // unfinished chart. The bar chart below is treated the same way.
    area->setAnimated(false);
    area->setPoints(points);
    salesCard->setChild(area);
    column->addWidget(salesCard);

    auto* barCard = new SoftCard(nullptr, body);
    barCard->setPadding(QMargins(16, 16, 16, 16));
    auto* barColumn = new QWidget;
    auto* barLayout = new QVBoxLayout(barColumn);
    barLayout->setContentsMargins(0, 0, 0, 0);
    // Read from the current theme each time the gallery is built. Main applies a theme and then
    // builds its pages anew, so the colours follow light and dark. The legend takes the same two
    // values as the bars, which keeps the two in step.
    const QColor sales = currentOrvaneTheme().scheme.primary;
    const QColor purchases = currentOrvaneTheme().scheme.tertiary;
    auto* bars = new OrvaneBarChart;
    bars->setSeries({QStringLiteral("فروش"), QStringLiteral("خرید")}, {sales, purchases});
    bars->setSummary(QStringLiteral("فروش و خرید"));
    bars->setEmptyText(QStringLiteral("هنوز داده‌ای برای نمایش نیست."));
    bars->setAnimated(false);
    bars->setGroups(groups);
    barLayout->addWidget(bars);
    auto* legend = new QHBoxLayout;
    legend->addWidget(new OrvaneChartLegendItem(sales, QStringLiteral("فروش")));
    legend->addWidget(new OrvaneChartLegendItem(purchases, QStringLiteral("خرید")));
    legend->addStretch();
    barLayout->addLayout(legend);
    barCard->setChild(barColumn);
    column->addWidget(barCard);

    auto* states = new QHBoxLayout;
    states->addWidget(new EmptyStateView(QStringLiteral("inventory_2"),
                                         QStringLiteral("هنوز کالایی ثبت نشده است."),
                                         QStringLiteral("افزودن کالا"), [] {}));
    states->addWidget(new ErrorStateView(
        QStringLiteral("ارتباط با سرور برقرار نشد. اتصال اینترنت را بررسی کنید."), [] {}));
    column->addLayout(states);
    auto* footer = new PagedListFooter([] {}, body);
    footer->setState(false, true);
    column->addWidget(footer);
    // Takes the height left over on a tall page, so the components keep their own heights at the
    // top instead of being spread out.
    column->addStretch();
    // Given to the scroll area only now that its layout is filled: QScrollArea wants the layout in
    // place before setWidget. The scroll area owns the body from here on.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return page;
}

// An offered release with a changelog of a few lines.
VersionCheckUpdateAvailable offeredRelease()
{
    // One release for the banner, the update dialog and the account menu, so they all tell of the
    // same version. The scene of the changelog dialog takes its text from here too.
    return VersionCheckUpdateAvailable{
        QStringLiteral(
            "## تازه‌های نسخه‌ی ۱٫۴\n- چاپ فاکتور سریع‌تر شد\n- جستجوی کالا با "
            "بارکد\n- رفع چند اشکال در گزارش‌ها"),
        QStringLiteral("1.4.0"), 140, false, false};
}

// The business picker under a bar that holds the account menu, as the home page's top bar does.
QWidget* accountMenuPage(ProviderContainer& c)
{
    // Signs in before the picker and the menu button are made, with the first business active,
    // which the user owns.
    signInAs(c, 1);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    auto* title = new QLabel(QStringLiteral("خانه"));
    title->setFont(currentOrvaneTheme().font(TextRole::titleLarge));
    row->addWidget(title);
    // Pushes the account button to the far end of the bar. Main sets a right-to-left layout, so
    // the title stands on the right and the button on the left.
    row->addStretch(1);
    row->addWidget(new AccountMenuButton(c));
    column->addWidget(bar);
    // The stretch gives the picker all the height below the bar, which keeps its own.
    column->addWidget(new TenantPickerPage(c), 1);
    return page;
}

// Preferences with every permission, and an update waiting, once the first load has settled.
void prepareAccountMenu(ProviderContainer& c)
{
    // The first load has to be over before the state is replaced: an answer arriving later would
    // put its own state over the one set here. Any outcome will do, a failed load as well as a
    // loaded one.
    settle([&] {
        return !std::holds_alternative<UserPreferencesLoading>(
            c.read(userPreferencesControllerProvider));
    });
    c.read(userPreferencesControllerProvider.notifier())
        .setState(UserPreferencesLoaded{UserPreferences::fallback()});
    // Set before the callers open the menu or choose an entry, so the menu is opened with the
    // waiting update already known.
    c.read(versionCheckControllerProvider.notifier()).setState(offeredRelease());
}

// Popups and modals are windows of their own: lay their picture over the page for the grab.
void overlayWindow(QWidget* page, QWidget* window)
{
    // Grabbing a widget paints its children but not separate windows, so the window is grabbed by
    // itself and its picture becomes a child of the page. The label belongs to the page and goes
    // with it.
    auto* shot = new QLabel(page);
    shot->setPixmap(window->grab());
    // Carries the window's top left corner over into the page's own coordinates. With the page at
    // (100, 50) on the screen and the window at (300, 120), the picture is placed at (200, 70), in
    // the window's own size.
    shot->setGeometry(
        QRect(page->mapFromGlobal(window->mapToGlobal(QPoint(0, 0))), window->size()));
    // A child added to a page that is already visible stays hidden until it is shown, and a hidden
    // child would be left out of the grab.
    shot->show();
    shot->raise();
}

// The dialog the page opened once it is up, laid over the page.
void overlayModal(QWidget* page)
{
    // Filled in by the condition below on each try. After a timeout it is still null and the page
    // is left without a picture over it.
    QDialog* overlay = nullptr;
    settle([&] {
        return (overlay = page->findChild<QDialog*>(QStringLiteral("modal-barrier"))) != nullptr;
    });
    // The dialog can be found as soon as it exists; the pause gives it time to be shown and laid
    // out before its picture is taken.
    pause(200);
    if (overlay)
        overlayWindow(page, overlay);
}

// The business picker inside the shell, as "/tenants" shows it; with `pinned` the sidebar is
// pinned and the rail shown on other locations too.
std::function<QWidget*(ProviderContainer&)> shellAroundTenants(bool pinned)
{
    // Captured by value, as the builder runs long after this call has ended.
    return [pinned](ProviderContainer& c) -> QWidget* {
        signInAs(c, 2);
        // Both settings are made before the shell exists, so it starts out pinned and expanded and
        // no change of width is under way at the grab.
        if (pinned) {
            c.read(sidebarPinnedProvider.notifier()).setPinned(true);
            c.read(railExpandedOnSubpageProvider.notifier()).setExpanded(true);
        }
        return new AppShell(c, routes::kTenants, new TenantPickerPage(c), std::nullopt);
    };
}

// The account page of the demo user on a stand-in server of its own, whose sent codes it reads
// so a scene can pass a step that needs one; every grab starts from fresh data.
class AccountScene final : public QWidget
{
public:
    AccountScene()
    {
        // The scope is given the address of this scene's own server. Changes made here, such as a
        // new code or a stopped server, do not reach the scenes that share the server in main.
        m_container =
            std::make_unique<ProviderContainer>(testing::localScopeOverrides(m_standIn.baseUrl()));
        // Login is an asynchronous task. It is started without waiting for its end, and the event
        // loop run by the wait below carries it through.
        runDetached(m_container->read(authControllerProvider.notifier())
                        .login(kDemoMobile, QString::fromUtf8(standin::kDemoPassword)));
        // The account page is made only after this wait, so that its first requests go out signed
        // in.
        settle([this] {
            return std::holds_alternative<AuthAuthenticated>(
                m_container->read(authControllerProvider));
        });
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AccountPage(*m_container, this));
    }

    // QWidget would delete the children by itself, but only after the members of this class are
    // gone. The page would then be left with a reference to a container that no longer exists, so
    // the children are deleted here by hand.
    ~AccountScene() override
    {
        // The page and its sheet read the scope: they go first.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        // The container goes before its server, so nothing in the scope outlives the address it
        // talks to. The scene that shows a failed load has stopped the server earlier, so there
        // stop() is called for the second time here.
        m_container.reset();
        m_standIn.server().stop();
    }

    // An unchecked cast: the page has to be one built by accountScene. Each scene that calls this
    // pairs it with that builder.
    static AccountScene& of(QWidget* page) { return *static_cast<AccountScene*>(page); }

    void loaded()
    {
        // A widget counts as visible only when its parents are shown too, so this wait can end
        // only after main has shown the page. The prepare step runs late enough for that.
        settle([this] { return findChild<QLineEdit*>(AccountView::kNameKey)->isVisible(); });
    }

    // The last code the server sent to `mobile`, waiting for it a moment.
    QString codeFor(const QString& mobile)
    {
        // Assigned inside the condition, so it holds what the last try returned and is empty if no
        // code came in time. The code has to be requested first; the wait bridges the time between
        // the click and its sending.
        QString code;
        settle([&] { return !(code = m_standIn.lastCode(mobile)).isEmpty(); });
        return code;
    }

    // Waits until the shown field or button `key` is there.
    void await(const QString& key)
    {
        // The widget is looked up anew on each try, because a step of a sheet may create it only
        // after the wait has begun. Being enabled is part of the condition, since a click on a
        // disabled button would be lost.
        settle([&] {
            auto* widget = findChild<QWidget*>(key);
            return widget && widget->isVisible() && widget->isEnabled();
        });
    }

    // Goes together with reload(): once the server is stopped, a reload can only fail, which is
    // how the page's error state is reached.
    void stopServer() { m_standIn.server().stop(); }
    // Drops the account that was loaded, so it is fetched again; until then the page would go on
    // showing the first answer.
    void reload() { m_container->invalidate(accountProvider); }

    // The sheet is a window of its own: its picture goes over the page for the grab.
    void coverWithSheet()
    {
        // Gives the sheet time to open and its last message time to appear, so callers can come
        // here straight after a click. If no sheet is found after that, the page stays as it is.
        pause(300);
        if (auto* overlay = findChild<QDialog*>(QStringLiteral("modal-barrier"))) {
            auto* shot = new QLabel(this);
            shot->setPixmap(overlay->grab());
            // The window is taken to cover the page from edge to edge, so the label gets the whole
            // page instead of a mapped position as in overlayWindow.
            shot->setGeometry(rect());
            shot->show();
        }
    }

private:
    // Declared before the container because the container is built from its address; members are
    // also destroyed in reverse order.
    testing::RecordingStandIn m_standIn;
    // Held by pointer so that the destructor can end it at a chosen moment, between the page and
    // the server.
    std::unique_ptr<ProviderContainer> m_container;
};

QWidget* accountScene(ProviderContainer&)
{
    // Leaves main's container unused; the scene signs in with its own.
    return new AccountScene;
}

// The number change at its second step, the new number's code sent.
void reachNewNumber(QWidget* page, const QString& number)
{
    // Each step waits for the control it needs before it clicks, because every one appears or is
    // enabled only after the answer to the step before. The keys of the sheet are found through
    // the page, as the sheet is below it in the object tree.
    AccountScene& scene = AccountScene::of(page);
    scene.loaded();
    click(page, AccountView::kChangeMobileKey);
    scene.await(MobileChangeSheet::kOldRequestKey);
    click(page, MobileChangeSheet::kOldRequestKey);
    scene.await(MobileChangeSheet::kOldVerifyKey);
    // The code is asked for only after the request has been clicked, and under the old number,
    // which is the one proved in this step.
    type(page, CodeSending::kCodeKey, scene.codeFor(kDemoMobile));
    click(page, MobileChangeSheet::kOldVerifyKey);
    scene.await(MobileChangeSheet::kNewMobileKey);
    type(page, MobileChangeSheet::kNewMobileKey, number);
    // There is no wait here, since what follows depends on the number: for a complete one the
    // caller waits for the confirm button, for one that is too short that step does not come and
    // the sheet is taken as it stands.
    click(page, MobileChangeSheet::kRequestKey);
}

// The product list of the demo supermarket, loaded; `then` brings it into the state to grab.
Scene productsScene(const QString& name, std::function<void(screenshots::ProductsScene&)> then = {})
{
    // Keeps its own copy of `then`, which may be empty for the plain list. The page runs on the
    // scene's own server, so main's container is not used. All three window widths are asked for,
    // the medium one included.
    return {name,
            [](ProviderContainer&) -> QWidget* { return new screenshots::ProductsScene; },
            [then](QWidget* page, ProviderContainer&) {
                screenshots::ProductsScene& scene = screenshots::ProductsScene::of(page);
                // The list is loaded before `then` runs, because its steps look up rows,
                // categories and products that are there only then.
                scene.loaded();
                if (then)
                    then(scene);
                pause(300);
                // Dialogs and sheets are windows of their own: their picture goes over the page.
                if (auto* overlay = page->findChild<QDialog*>(QStringLiteral("modal-barrier"))) {
                    auto* shot = new QLabel(page);
                    shot->setPixmap(overlay->grab());
                    // The overlay is expected to fill the page, so its picture is laid over the
                    // whole of it. A row menu is smaller and is placed by coverWithMenu instead.
                    shot->setGeometry(page->rect());
                    shot->show();
                }
            },
            {400, 800, 1280}};
}

// The party list of the demo supermarket, loaded; `then` brings it into the state to grab.
Scene partiesScene(const QString& name, std::function<void(screenshots::PartiesScene&)> then = {})
{
    // Follows the same course as productsScene, but walks through every overlay found and not just
    // the first, since a scene here can leave more than one behind.
    return {name,
            [](ProviderContainer&) -> QWidget* { return new screenshots::PartiesScene; },
            [then](QWidget* page, ProviderContainer&) {
                screenshots::PartiesScene& scene = screenshots::PartiesScene::of(page);
                scene.loaded();
                if (then)
                    then(scene);
                pause(300);
                // Dialogs are windows of their own: their picture goes over the page. A dialog
                // answered a moment ago may still be there, hidden.
                for (auto* overlay :
                     page->findChildren<QDialog*>(QStringLiteral("modal-barrier"))) {
                    // A hidden one is passed over: its picture would lie over the dialog that is
                    // really open.
                    if (!overlay->isVisible())
                        continue;
                    auto* shot = new QLabel(page);
                    shot->setPixmap(overlay->grab());
                    shot->setGeometry(page->rect());
                    shot->show();
                }
            },
            {400, 800, 1280}};
}

// The sales screen of the demo supermarket, loaded; `then` opens a menu or a dialog over it.
Scene invoicesScene(const QString& name,
                    std::function<QWidget*(screenshots::InvoicesScene&)> then = {})
{
    // The step may return a menu, which is placed where it stands, or null when it opens a dialog,
    // which is then found by its object name. So a scene with a dialog has nothing to hand back.
    return {name,
            [](ProviderContainer&) -> QWidget* { return new screenshots::InvoicesScene; },
            [then](QWidget* page, ProviderContainer&) {
                screenshots::InvoicesScene& scene = screenshots::InvoicesScene::of(page);
                scene.loaded();
                // Null both for the plain list and when no invoice fits the step. The page is then
                // grabbed without a popup.
                QWidget* popup = then ? then(scene) : nullptr;
                pause(300);
                // The menu is measured and grabbed only after the pause, so that it has its final
                // place and size.
                if (popup)
                    overlayWindow(page, popup);
                if (auto* overlay = page->findChild<QDialog*>(QStringLiteral("modal-barrier"))) {
                    auto* shot = new QLabel(page);
                    shot->setPixmap(overlay->grab());
                    shot->setGeometry(page->rect());
                    shot->show();
                }
            },
            {}};
}

// The customer's account pages and the buyer's received invoices, loaded.
Scene connectedScene(const QString& name, screenshots::ConnectedBusinessScene::Screen screen)
{
    // The screen is settled when the page is built, and prepare() brings that screen to its final
    // state. The pause then lets the last layout happen before main goes on.
    return {name,
            [screen](ProviderContainer&) -> QWidget* {
                return new screenshots::ConnectedBusinessScene(screen);
            },
            [](QWidget* page, ProviderContainer&) {
                screenshots::ConnectedBusinessScene::of(page).prepare();
                pause(300);
            },
            {}};
}

// The purchases screen of the demo supermarket on the tab, loaded with its inbox badge.
Scene purchasesScene(const QString& name, int tab)
{
    // The tab is given at construction and not clicked. The wait in loaded() asks for a badge
    // count above zero, so the demo data need a received invoice waiting, or the wait lasts to its
    // limit.
    return {name,
            [tab](ProviderContainer&) -> QWidget* { return new screenshots::PurchasesScene(tab); },
            [](QWidget* page, ProviderContainer&) {
                screenshots::PurchasesScene::of(page).loaded();
                pause(300);
            },
            {}};
}

// The demo supermarket's home page or what's new; the home page grabbed at its full length.
Scene homeScene(const QString& name, screenshots::HomeScene::Screen screen)
{
    using Screen = screenshots::HomeScene::Screen;
    return {name,
            [screen](ProviderContainer&) -> QWidget* { return new screenshots::HomeScene(screen); },
            [screen](QWidget* page, ProviderContainer&) {
                screenshots::HomeScene& scene = screenshots::HomeScene::of(page);
                // This screen keeps the size main gave it: it leaves before the page is made
                // taller.
                if (screen == Screen::whatsNew) {
                    scene.whatsNewLoaded();
                    return;
                }
                scene.loaded();
                // A grab holds only what fits inside the widget, so the page is made tall enough
                // to show its content without scrolling. One column at 400 wide needs more height
                // than the wider layouts: it becomes 400 by 2700, while 1280 becomes 1280 by 1500
                // and the maximised one 1920 by 1500.
                page->resize(page->width(), page->width() < 600 ? 2700 : 1500);
                // Waits a second time, since the taller page has been laid out anew.
                scene.loaded();
            },
            {400, 800, 1280}};
}

// The party picker over a plain page of the demo supermarket, at the compact and the expanded
// width; `then` brings it into the state to grab.
Scene partyPickerScene(const QString& name,
                       std::function<void(screenshots::PartyPickerScene&)> then)
{
    // `then` is given for each picker scene but may be empty, as it is for the plain one. The
    // picker has to be open before `then` runs, because searching and moving through the list
    // happen inside it.
    return {name,
            [](ProviderContainer&) -> QWidget* { return new screenshots::PartyPickerScene; },
            [then](QWidget* page, ProviderContainer&) {
                screenshots::PartyPickerScene& scene = screenshots::PartyPickerScene::of(page);
                scene.open();
                if (then)
                    then(scene);
                pause(300);
                // Looked up after the pause, when the list has answered the last key or search
                // text.
                if (auto* overlay = page->findChild<QDialog*>(QStringLiteral("modal-barrier"))) {
                    auto* shot = new QLabel(page);
                    shot->setPixmap(overlay->grab());
                    shot->setGeometry(page->rect());
                    shot->show();
                }
            },
            {}};
}

// The invoice form of one type, loaded and filled.
Scene invoiceFormScene(const QString& name, InvoiceType type)
{
    // All the work is in fill(), which acts on the form of the type given at construction. Nothing
    // is waited for after it here; main's own pause before the grab follows.
    return {
        name,
        [type](ProviderContainer&) -> QWidget* { return new screenshots::InvoiceFormScene(type); },
        [](QWidget* page, ProviderContainer&) { screenshots::InvoiceFormScene::of(page).fill(); },
        {}};
}

// One scene for each phase of a card payment: the phase is fixed at construction and open() takes
// the dialog there, so the five entries in the list differ only in that value.
Scene cardPaymentScene(const QString& name, screenshots::CardPaymentScene::Phase phase)
{
    return {
        name,
        [phase](ProviderContainer&) -> QWidget* {
            return new screenshots::CardPaymentScene(phase);
        },
        [](QWidget* page, ProviderContainer&) { screenshots::CardPaymentScene::of(page).open(); },
        {}};
}

// Only callables and names are put together here; no page or server is made until main calls
// `build`. Main asks for the list anew for each theme and width, so nothing done to one grab's
// entries lasts to the next. The pictures are taken in this order.
std::vector<Scene> scenes()
{
    // Shared by all the login scenes, which differ only in what is done to the page afterwards. It
    // uses main's container, so these scenes talk to the server main started.
    const auto login = [](ProviderContainer& c) { return new LoginPage(c); };
    std::vector<Scene> all{
        homeScene(QStringLiteral("home"), screenshots::HomeScene::Screen::home),
        homeScene(QStringLiteral("whats-new"), screenshots::HomeScene::Screen::whatsNew),
        cardPaymentScene(QStringLiteral("card-payment-waiting"),
                         screenshots::CardPaymentScene::Phase::waiting),
        cardPaymentScene(QStringLiteral("card-payment-card"),
                         screenshots::CardPaymentScene::Phase::card),
        cardPaymentScene(QStringLiteral("card-payment-paid"),
                         screenshots::CardPaymentScene::Phase::paid),
        cardPaymentScene(QStringLiteral("card-payment-failed"),
                         screenshots::CardPaymentScene::Phase::failed),
        cardPaymentScene(QStringLiteral("card-payment-not-started"),
                         screenshots::CardPaymentScene::Phase::notStarted),
        invoiceFormScene(QStringLiteral("invoice-form-sales"), InvoiceType::sales),
        {QStringLiteral("invoice-form-sales-search"),
         [](ProviderContainer&) -> QWidget* {
             return new screenshots::InvoiceFormScene(InvoiceType::sales);
         },
         [](QWidget* page, ProviderContainer&) {
             screenshots::InvoiceFormScene& scene = screenshots::InvoiceFormScene::of(page);
             // The form is filled first, because the search starts from the bottom of a form that
             // already has lines.
             scene.fill();
             scene.searchFromTheBottom();
         },
         {}},
        invoiceFormScene(QStringLiteral("invoice-form-purchase"), InvoiceType::purchase),
        invoiceFormScene(QStringLiteral("invoice-form-sales-return"), InvoiceType::salesReturn),
        invoiceFormScene(QStringLiteral("invoice-form-purchase-return"),
                         InvoiceType::purchaseReturn),
        invoicesScene(QStringLiteral("invoices")),
        invoicesScene(QStringLiteral("invoices-menu"),
                      [](screenshots::InvoicesScene& scene) -> QWidget* {
                          // Both conditions have to hold, so that the menu offers editing as well
                          // as cancelling. If no invoice fits, there is no menu and the plain list
                          // is grabbed.
                          const Invoice* invoice = scene.firstWith(
                              [](const Invoice& i) { return i.canEdit && i.canCancel; });
                          return invoice ? scene.openMenu(*invoice) : nullptr;
                      }),
        invoicesScene(QStringLiteral("invoices-cancel"),
                      [](screenshots::InvoicesScene& scene) -> QWidget* {
                          // Takes an invoice that has a party, not just any that can be cancelled.
                          // The menu is opened with a key, which chooses that entry; the dialog it
                          // brings up is picked up by invoicesScene.
                          if (const Invoice* invoice = scene.firstWith(
                                  [](const Invoice& i) { return i.canCancel && i.party; }))
                              scene.openMenu(*invoice, QStringLiteral("cancel"));
                          return nullptr;
                      }),
        invoicesScene(QStringLiteral("invoices-erase"),
                      [](screenshots::InvoicesScene& scene) -> QWidget* {
                          if (const Invoice* invoice =
                                  scene.firstWith([](const Invoice& i) { return i.canErase; }))
                              scene.openMenu(*invoice, QStringLiteral("erase"));
                          // Gives the dialog time to come up; the loop below finds only fields
                          // that exist at that moment.
                          pause(200);
                          // The field sits in a dialog with a window of its own, so it is looked
                          // for below each top-level window and not from the list page.
                          for (QWidget* top : QApplication::topLevelWidgets())
                              if (auto* field = top->findChild<QLineEdit*>(
                                      QStringLiteral("invoice-erase-number"))) {
                                  field->setFocus();
                                  QTest::keyClicks(field, QStringLiteral("10"));
                              }
                          return nullptr;
                      }),
        invoicesScene(QStringLiteral("invoices-delete-draft"),
                      [](screenshots::InvoicesScene& scene) -> QWidget* {
                          // Picks by status here, as only a draft is deleted this way; the other
                          // scenes go by what the invoice allows.
                          if (const Invoice* invoice = scene.firstWith([](const Invoice& i) {
                                  return i.status == InvoiceStatus::draft;
                              }))
                              scene.openMenu(*invoice, QStringLiteral("delete"));
                          return nullptr;
                      }),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-chart"),
                                            screenshots::AccountingScene::Screen::chart),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-chart-empty"),
                                            screenshots::AccountingScene::Screen::chartEmpty),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-child-form"),
                                            screenshots::AccountingScene::Screen::childForm),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-journal"),
                                            screenshots::AccountingScene::Screen::journal),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-entry-sheet"),
                                            screenshots::AccountingScene::Screen::entrySheet),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-journal-form"),
                                            screenshots::AccountingScene::Screen::journalForm),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-ledger"),
                                            screenshots::AccountingScene::Screen::ledger),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-trial-balance"),
                                            screenshots::AccountingScene::Screen::trialBalance),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-income-statement"),
                                            screenshots::AccountingScene::Screen::incomeStatement),
        screenshots::accountingScene<Scene>(QStringLiteral("accounting-balance-sheet"),
                                            screenshots::AccountingScene::Screen::balanceSheet),
        purchasesScene(QStringLiteral("purchases"), 0),
        purchasesScene(QStringLiteral("purchases-returns"), 1),
        connectedScene(QStringLiteral("my-accounts"),
                       screenshots::ConnectedBusinessScene::Screen::accounts),
        connectedScene(QStringLiteral("my-account"),
                       screenshots::ConnectedBusinessScene::Screen::account),
        connectedScene(QStringLiteral("my-account-dispute"),
                       screenshots::ConnectedBusinessScene::Screen::dispute),
        connectedScene(QStringLiteral("received-invoices"),
                       screenshots::ConnectedBusinessScene::Screen::inbox),
        connectedScene(QStringLiteral("received-invoice"),
                       screenshots::ConnectedBusinessScene::Screen::review),
        connectedScene(QStringLiteral("received-product-sheet"),
                       screenshots::ConnectedBusinessScene::Screen::productSheet),
        partiesScene(QStringLiteral("parties")),
        partiesScene(QStringLiteral("parties-filtered"),
                     [](screenshots::PartiesScene& scene) {
                         // The two chips are clicked one after the other with a pause between, so
                         // the first change is handled before the second is made and both filters
                         // end up set.
                         click(scene.page(), PartyListPage::activeChipKey(PartyActiveFilter::all));
                         pause(100);
                         click(scene.page(),
                               PartyListPage::balanceChipKey(PartyBalanceFilter::debtor));
                         pause(100);
                         // The pause above lets the list start its new load. Asked at once, this
                         // wait could pass on the rows that were there before the filter.
                         scene.loaded();
                     }),
        partiesScene(QStringLiteral("parties-keyboard"),
                     [](screenshots::PartiesScene& scene) { scene.walkTheList(); }),
        partiesScene(QStringLiteral("parties-delete"),
                     [](screenshots::PartiesScene& scene) { scene.askToDelete(); }),
        partiesScene(QStringLiteral("parties-delete-refused"),
                     [](screenshots::PartiesScene& scene) { scene.refused(); }),
        productsScene(QStringLiteral("products")),
        productsScene(QStringLiteral("products-category"),
                      [](screenshots::ProductsScene& scene) {
                          // click() looks its button up at the moment of the call, so the second
                          // one is found even if the first click has rebuilt the row of
                          // categories.
                          click(scene.page(), QStringLiteral("product-list-category-1"));
                          pause(100);
                          click(scene.page(), QStringLiteral("product-list-category-2"));
                          scene.loaded();
                      }),
        productsScene(QStringLiteral("products-low-stock"),
                      [](screenshots::ProductsScene& scene) {
                          click(scene.page(), ProductListPage::kStockLowKey);
                          // loaded() is content with any state but loading. Without this pause the
                          // old list would satisfy it before the filter has taken effect.
                          pause(100);
                          scene.loaded();
                      }),
        productsScene(QStringLiteral("products-adjust-stock"),
                      [](screenshots::ProductsScene& scene) {
                          // Does nothing when no listed product has stock that is tracked; the
                          // plain list is then what gets grabbed.
                          scene.adjustFirstTracked();
                          pause(200);
                      }),
        productsScene(QStringLiteral("products-movements"),
                      [](screenshots::ProductsScene& scene) {
                          scene.showMovementsOfFirstTracked();
                          // Together with the pause in productsScene the sheet has 900 ms before
                          // its picture is taken, while the dialog of the scene above has 500.
                          pause(600);
                      }),
        productsScene(QStringLiteral("products-row-menu"),
                      [](screenshots::ProductsScene& scene) {
                          // The id is 0 when there is no such product; no row then answers to it,
                          // the menu is null and the steps below leave the page as it is.
                          QMenu* menu = scene.openRowMenu(scene.firstTrackedId());
                          pause(100);
                          scene.coverWithMenu(menu);
                          // Closed only after its picture is on the page: the label keeps a copy,
                          // and an open pop-up should not outlive the scene.
                          if (menu)
                              menu->close();
                      }),
        productsScene(QStringLiteral("products-keyboard"),
                      [](screenshots::ProductsScene& scene) { scene.walkTheList(); }),
        partyPickerScene(QStringLiteral("party-picker"), {}),
        partyPickerScene(
            QStringLiteral("party-picker-search"),
            [](screenshots::PartyPickerScene& scene) { scene.search(QStringLiteral("ر")); }),
        partyPickerScene(QStringLiteral("party-picker-keyboard"),
                         [](screenshots::PartyPickerScene& scene) { scene.walkTheList(); }),
        partyPickerScene(QStringLiteral("party-picker-no-match"),
                         [](screenshots::PartyPickerScene& scene) {
                             scene.search(QStringLiteral("قهوه‌خانه"));
                         }),
        productsScene(QStringLiteral("products-no-match"),
                      [](screenshots::ProductsScene& scene) {
                          type(scene.page(), ProductListPage::kSearchKey, QStringLiteral("zzzz"));
                          // The search text needs a moment to reach the list, and until then the
                          // full list still counts as loaded. The wait after it would otherwise
                          // end on the old rows.
                          pause(600);
                          scene.loaded();
                      }),
        {QStringLiteral("login"), login, {}},
        {QStringLiteral("login-invalid"), login,
         [](QWidget* page, ProviderContainer&) {
             // The number is cut short and the password left empty. No answer is waited for,
             // unlike in the next scene; main's pause before the grab is enough for the form to
             // show its messages.
             type(page, LoginPage::kMobileKey, QStringLiteral("0912"));
             click(page, LoginPage::kSubmitKey);
         }},
        {QStringLiteral("login-wrong-password"), login,
         [](QWidget* page, ProviderContainer& c) {
             // The number is a real one of the demo data, so the password is the only thing wrong
             // and the refusal comes from the server.
             type(page, LoginPage::kMobileKey, kDemoMobile);
             type(page, LoginPage::kPasswordKey, QStringLiteral("wrong"));
             click(page, LoginPage::kSubmitKey);
             // Waits for the state and not for a widget: the error is known to the controller
             // first, and main's pause lets the page show it.
             settle(
                 [&] { return std::holds_alternative<AuthError>(c.read(authControllerProvider)); });
         }},
        {QStringLiteral("login-code"), login,
         [](QWidget* page, ProviderContainer&) { click(page, LoginPage::kToggleKey); }},
        {QStringLiteral("login-code-sent"), login,
         [](QWidget* page, ProviderContainer&) {
             // The form for codes has fields and keys of its own, so the toggle has to come before
             // anything is typed.
             click(page, LoginPage::kToggleKey);
             type(page, OtpLoginForm::kMobileKey, kDemoMobile);
             click(page, OtpLoginForm::kRequestKey);
             // The field for the code is there only after the request has been answered, so its
             // mere existence shows that the step is reached.
             settle([&] { return page->findChild<QLineEdit*>(OtpLoginForm::kCodeKey) != nullptr; });
         }},
        {QStringLiteral("login-qr"), login,
         [](QWidget* page, ProviderContainer&) { click(page, LoginPage::kQrKey); }},
        {QStringLiteral("starting"), [](ProviderContainer& c) { return new StartingPage(c); }, {}},
        {QStringLiteral("starting-failed"),
         [](ProviderContainer& c) { return new StartingPage(c); },
         [](QWidget*, ProviderContainer& c) {
             // Sets the failure directly, so neither a stopped server nor a real timeout is needed
             // to reach this state.
             c.read(userPreferencesControllerProvider.notifier())
                 .setState(UserPreferencesFailed{
                     QStringLiteral("ارتباط با سرور برقرار نشد. اتصال اینترنت را بررسی کنید.")});
         }},
        {QStringLiteral("components"), componentGallery, {}},
        {QStringLiteral("tenants"),
         [](ProviderContainer& c) {
             signInAs(c, 2);
             return new TenantPickerPage(c);
         },
         {}},
        {QStringLiteral("command-palette"),
         [](ProviderContainer& c) {
             signInAs(c, 1);
             return new TenantPickerPage(c);
         },
         [](QWidget* page, ProviderContainer& c) {
             // Waits for loaded preferences before the palette opens. A failed load does not end
             // this wait early, whereas prepareAccountMenu is content with any state but loading.
             settle([&] {
                 return std::holds_alternative<UserPreferencesLoaded>(
                     c.read(userPreferencesControllerProvider));
             });
             // The task of the dialog would end only when the dialog is closed, so it is started
             // without waiting for it and the steps below work on the open palette.
             runDetached(showCommandPalette(page, c));
             pause(50);
             if (auto* field = find<QLineEdit>(page, CommandPaletteDialog::kFieldKey)) {
                 // Sets the whole text at once, which filters the entries in one go. The arrow key
                 // then moves the mark one entry down, so the picture shows the keyboard at work.
                 field->setText(QStringLiteral("حساب"));
                 QTest::keyClick(field, Qt::Key_Down);
             }
             pause(100);
             // The dialog is a window of its own: lay its picture over the page for the grab.
             if (auto* overlay = find<QDialog>(page, QStringLiteral("modal-barrier"))) {
                 auto* shot = new QLabel(page);
                 shot->setPixmap(overlay->grab());
                 shot->setGeometry(page->rect());
                 shot->show();
             }
         }},
        {QStringLiteral("connection-banner"),
         [](ProviderContainer& c) {
             signInAs(c, 2);
             return new ConnectionBannerHost(c, new TenantPickerPage(c));
         },
         [](QWidget*, ProviderContainer& c) {
             // After the page's own requests: any answer would end the banner at once.
             pause(300);
             // Reported directly to the status, with the server still running, which is why a
             // later answer could take the banner away again.
             c.read(connectionStatusProvider.notifier()).reportUnreachable();
         }},
        {QStringLiteral("update-banner"),
         [](ProviderContainer& c) {
             signInAs(c, 2);
             // Set before the host is built, so the banner is part of the page from its first
             // layout.
             c.read(versionCheckControllerProvider.notifier()).setState(offeredRelease());
             return new UpdateBannerHost(c, new TenantPickerPage(c));
         },
         {}},
        {QStringLiteral("update-dialog"),
         [](ProviderContainer& c) {
             signInAs(c, 2);
             return screenshots::updatePromptScene(c, offeredRelease());
         },
         [](QWidget* page, ProviderContainer&) { overlayModal(page); }},
        {QStringLiteral("whats-new-dialog"),
         [](ProviderContainer& c) {
             signInAs(c, 2);
             // With no update on offer and a changelog passed along, the same prompt shows what is
             // new in place of the update dialog. The text is that of the offered release.
             return screenshots::updatePromptScene(
                 c, VersionCheckOk{},
                 WhatsNew{QStringLiteral("1.4.0"), offeredRelease().changelog});
         },
         [](QWidget* page, ProviderContainer&) { overlayModal(page); }},
        {QStringLiteral("force-update"),
         [](ProviderContainer& c) { return screenshots::forceUpdateScene(c, true); },
         {}},
        {QStringLiteral("force-update-empty"),
         [](ProviderContainer& c) { return screenshots::forceUpdateScene(c, false); },
         {}},
        {QStringLiteral("account-menu"), accountMenuPage,
         [](QWidget* page, ProviderContainer& c) {
             // The permissions and the waiting update are set before the menu opens, so it is
             // built from them.
             prepareAccountMenu(c);
             auto* button = find<AccountMenuButton>(page, AccountMenuButton::kObjectName);
             if (!button)
                 return;
             button->openMenu();
             pause(100);
             // The menu is asked for only after it was opened and the pause is over; without one
             // the page is grabbed alone.
             if (button->menu())
                 overlayWindow(page, button->menu());
         }},
        {QStringLiteral("sign-out-dialog"), accountMenuPage,
         [](QWidget* page, ProviderContainer& c) {
             prepareAccountMenu(c);
             // Chooses the entry by its key without opening the menu, so only the dialog that
             // follows lies over the page.
             if (auto* button = find<AccountMenuButton>(page, AccountMenuButton::kObjectName))
                 button->select(QStringLiteral("sign-out"));
             pause(100);
             if (auto* overlay = find<QDialog>(page, QStringLiteral("modal-barrier")))
                 overlayWindow(page, overlay);
         }},
        {QStringLiteral("shell-tenants"), shellAroundTenants(false), {}, {400, 800, 1280}},
        {QStringLiteral("shell-tenants-pinned"), shellAroundTenants(true), {}, {800, 1280}},
        {QStringLiteral("shell-tenants-hover"),
         shellAroundTenants(false),
         [](QWidget* page, ProviderContainer&) {
             // There is no real pointer in an offscreen run, so the sidebar is told directly that
             // one has entered. The event lives on the stack, which sendEvent allows because it
             // delivers at once; postEvent would need one on the heap.
             if (auto* sidebar = find<QWidget>(page, QStringLiteral("sidebar"))) {
                 QEnterEvent enter(QPointF(20, 200), QPointF(20, 200), QPointF(20, 200));
                 QCoreApplication::sendEvent(sidebar, &enter);
             }
         },
         {1280}},
        {QStringLiteral("shell-breadcrumbs"),
         [](ProviderContainer& c) -> QWidget* {
             // A route that is two levels deep, with an id put in, so that the shell has a trail
             // to show. The content is a simple placeholder, so no invoice 7 has to exist.
             signInAs(c, 2);
             return new AppShell(c, routes::withId(routes::kInvoiceEdit, 7),
                                 new EmptyStateView(QStringLiteral("receipt_long"),
                                                    QStringLiteral("ویرایش فاکتور")),
                                 QStringLiteral("purchase"));
         },
         {},
         {800, 1280}},
        {QStringLiteral("shell-error"),
         [](ProviderContainer& c) -> QWidget* {
             // A screen still to come, as a row of the invoice list opens it.
             signInAs(c, 2);
             // Built by hand as the router would hand it over for an address it does not know. The
             // shell and the error screen both get the same path.
             RouteState state;
             state.location = state.path = routes::withId(routes::kInvoice, 7);
             state.error = RouteError::unknownLocation;
             return new AppShell(c, state.path, new ErrorScreen(state, [] {}), std::nullopt);
         },
         {},
         {400, 800, 1280}},
        {QStringLiteral("account"), accountScene,
         [](QWidget* page, ProviderContainer&) { AccountScene::of(page).loaded(); }},
        {QStringLiteral("account-name-error"), accountScene,
         [](QWidget* page, ProviderContainer&) {
             // The field is filled in by the load, so it can be emptied only afterwards; an answer
             // arriving later would bring the name back.
             AccountScene::of(page).loaded();
             if (auto* name = find<QLineEdit>(page, AccountView::kNameKey))
                 name->clear();
             click(page, AccountView::kNameSaveKey);
         }},
        {QStringLiteral("account-failed"), accountScene,
         [](QWidget* page, ProviderContainer&) {
             AccountScene& scene = AccountScene::of(page);
             // The order counts: signing in and the first load need the server, so it is stopped
             // only after them. The reload then fails, and the retry button shows that the page
             // has got there.
             scene.loaded();
             scene.stopServer();
             scene.reload();
             scene.await(AccountView::kRetryKey);
         }},
        {QStringLiteral("account-mobile"), accountScene,
         [](QWidget* page, ProviderContainer&) {
             AccountScene::of(page).loaded();
             click(page, AccountView::kChangeMobileKey);
             // No wait for a button is needed here, since nothing in the sheet is clicked; the
             // pause inside this call is enough for it to open.
             AccountScene::of(page).coverWithSheet();
         }},
        {QStringLiteral("account-mobile-code"), accountScene,
         [](QWidget* page, ProviderContainer&) {
             AccountScene& scene = AccountScene::of(page);
             scene.loaded();
             click(page, AccountView::kChangeMobileKey);
             scene.await(MobileChangeSheet::kOldRequestKey);
             click(page, MobileChangeSheet::kOldRequestKey);
             scene.await(MobileChangeSheet::kOldVerifyKey);
             // Three digits typed by hand and not the code the server sent, so the step ends in a
             // message and not at the new number.
             type(page, CodeSending::kCodeKey, QStringLiteral("123"));
             click(page, MobileChangeSheet::kOldVerifyKey);
             scene.coverWithSheet();
         }},
        {QStringLiteral("account-mobile-new"), accountScene,
         [](QWidget* page, ProviderContainer&) {
             reachNewNumber(page, QStringLiteral("09351234567"));
             // The confirm button comes up once the code for the new number has been sent. The
             // number here is complete, so that step is reached.
             AccountScene::of(page).await(MobileChangeSheet::kConfirmKey);
             AccountScene::of(page).coverWithSheet();
         }},
        {QStringLiteral("account-mobile-new-invalid"), accountScene,
         [](QWidget* page, ProviderContainer&) {
             // Seven digits only, so the request is refused and there is no confirm button to wait
             // for.
             reachNewNumber(page, QStringLiteral("0935123"));
             AccountScene::of(page).coverWithSheet();
         }},
        {QStringLiteral("account-password"), accountScene,
         [](QWidget* page, ProviderContainer&) {
             AccountScene::of(page).loaded();
             click(page, AccountView::kChangePasswordKey);
             AccountScene::of(page).coverWithSheet();
         }},
        {QStringLiteral("account-password-code"), accountScene,
         [](QWidget* page, ProviderContainer&) {
             AccountScene& scene = AccountScene::of(page);
             scene.loaded();
             click(page, AccountView::kChangePasswordKey);
             scene.await(PasswordSheet::kRequestKey);
             click(page, PasswordSheet::kRequestKey);
             scene.await(PasswordSheet::kSaveKey);
             // The real code is used, so that it is not the code that stops the save. It can be
             // read only after the request was clicked above.
             type(page, CodeSending::kCodeKey, scene.codeFor(kDemoMobile));
             type(page, PasswordSheet::kNewPasswordKey, QStringLiteral("new-secret"));
             // Differs from the new password in one letter, so saving fails on the repeated
             // password alone.
             type(page, PasswordSheet::kConfirmationKey, QStringLiteral("new-secrat"));
             click(page, PasswordSheet::kSaveKey);
             scene.coverWithSheet();
         }},
    };
    // From here on the scenes come from lists in their own headers, each turned into a Scene. The
    // lists last only as long as their loop, while the callables are run later, so every value
    // they need is copied into the capture and no reference to the entry is kept.
    for (const screenshots::ImportSceneEntry& scene : screenshots::importScenes())
        all.push_back({scene.name,
                       [screen = scene.screen](ProviderContainer&) -> QWidget* {
                           return new screenshots::ImportScene(screen);
                       },
                       {}});
    // Unlike most of the loops below, this one passes on the widths of each entry. An entry's own
    // `prepare` may be empty, which is tested when it runs.
    for (const screenshots::SetupSceneEntry& scene : screenshots::setupScenes())
        all.push_back({scene.name, [build = scene.build](ProviderContainer&) { return build(); },
                       [prepare = scene.prepare](QWidget* page, ProviderContainer&) {
                           if (prepare)
                               prepare(page);
                       },
                       scene.widths});
    // `prepare` is called without a test, so each entry has to bring one. The picture of the sheet
    // is laid over the page last, when the entry's steps are done.
    for (const screenshots::ProductPickerSceneEntry& scene : screenshots::productPickerScenes())
        all.push_back({scene.name,
                       [purchase = scene.purchase](ProviderContainer&) -> QWidget* {
                           return new screenshots::ProductPickerScene(purchase);
                       },
                       [prepare = scene.prepare](QWidget* page, ProviderContainer&) {
                           screenshots::ProductPickerScene& picker =
                               screenshots::ProductPickerScene::of(page);
                           prepare(picker);
                           picker.coverWithSheet();
                       }});
    for (const screenshots::InvoiceFormPartsSceneEntry& scene :
         screenshots::invoiceFormPartsScenes())
        all.push_back({scene.name, [build = scene.build](ProviderContainer&) { return build(); },
                       [prepare = scene.prepare](QWidget* page, ProviderContainer&) {
                           if (prepare)
                               prepare(page);
                       }});
    // Each entry has the same page and differs only in its steps, which are called without a test
    // and so have to be there.
    for (const screenshots::InvoiceAttachmentsSceneEntry& scene :
         screenshots::invoiceAttachmentsScenes())
        all.push_back(
            {scene.name,
             [](ProviderContainer&) { return new screenshots::InvoiceAttachmentsScene; },
             [prepare = scene.prepare](QWidget* page, ProviderContainer&) { prepare(page); }});
    // `hub` decides at construction which page is shown; the steps get the scene itself and not
    // just the widget.
    for (const screenshots::FiscalYearSceneEntry& scene : screenshots::fiscalYearScenes())
        all.push_back({scene.name,
                       [hub = scene.hub](ProviderContainer&) -> QWidget* {
                           return new screenshots::FiscalYearScene(hub);
                       },
                       [prepare = scene.prepare](QWidget* page, ProviderContainer&) {
                           prepare(screenshots::FiscalYearScene::of(page));
                       }});
    // The settle called here is the scene's own method, which takes the options of the entry, and
    // not the waiting function at the top.
    for (const screenshots::InvoiceLetterheadSceneEntry& scene :
         screenshots::invoiceLetterheadScenes())
        all.push_back({scene.name,
                       [withLogo = scene.withLogo](ProviderContainer&) -> QWidget* {
                           return new screenshots::InvoiceLetterheadScene(withLogo);
                       },
                       [options = scene.options](QWidget* page, ProviderContainer&) {
                           screenshots::InvoiceLetterheadScene::of(page).settle(options);
                       }});
    // Asked for at 1280 only, which with the maximised width makes two pictures in each theme.
    for (const screenshots::InvoiceDocumentsSceneEntry& scene :
         screenshots::invoiceDocumentsScenes())
        all.push_back({scene.name,
                       [document = scene.document](ProviderContainer&) -> QWidget* {
                           return new screenshots::InvoiceDocumentsScene(document);
                       },
                       [](QWidget* page, ProviderContainer&) {
                           screenshots::InvoiceDocumentsScene::of(page).render();
                       },
                       {1280}});
    for (const screenshots::InvoicePrintSceneEntry& scene : screenshots::invoicePrintScenes())
        all.push_back(
            {scene.name,
             [](ProviderContainer&) -> QWidget* { return new screenshots::InvoicePrintScene; },
             [prepare = scene.prepare](QWidget* page, ProviderContainer&) {
                 prepare(screenshots::InvoicePrintScene::of(page));
             }});
    // The tab and the view are fixed when the page is built. The entry's own steps are optional
    // and run only after the page has loaded.
    for (const screenshots::InvoicingSettingsSceneEntry& scene :
         screenshots::invoicingSettingsScenes())
        all.push_back({scene.name,
                       [tab = scene.tab, view = scene.accountingView](ProviderContainer&) {
                           return new screenshots::InvoicingSettingsScene(tab, view);
                       },
                       [then = scene.then](QWidget* page, ProviderContainer&) {
                           auto& settings = screenshots::InvoicingSettingsScene::of(page);
                           settings.loaded();
                           if (then)
                               then(settings);
                       }});
    for (const screenshots::InvoiceDetailSceneEntry& scene : screenshots::invoiceDetailScenes())
        all.push_back({scene.name,
                       [kind = scene.kind](ProviderContainer&) -> QWidget* {
                           return new screenshots::InvoiceDetailScene(kind);
                       },
                       [](QWidget* page, ProviderContainer&) {
                           screenshots::InvoiceDetailScene::of(page).loaded();
                       }});
    for (const screenshots::MudianSceneEntry& scene : screenshots::mudianScenes())
        all.push_back(
            {scene.name, [](ProviderContainer&) { return new screenshots::MudianScene; },
             [prepare = scene.prepare](QWidget* page, ProviderContainer&) { prepare(page); }});
    // Two different things are called `page` here: in the builder it is the entry's choice of
    // page, in the second callable it is the widget that was built from it.
    for (const screenshots::MudianPagesSceneEntry& scene : screenshots::mudianPagesScenes())
        all.push_back({scene.name,
                       [page = scene.page, step = scene.step](ProviderContainer&) -> QWidget* {
                           return new screenshots::MudianPagesScene(page, step);
                       },
                       [then = scene.then](QWidget* page, ProviderContainer&) {
                           auto& scene = screenshots::MudianPagesScene::of(page);
                           scene.loaded();
                           if (then)
                               then(scene);
                       }});
    for (const screenshots::InvoicePaymentsSceneEntry& scene : screenshots::invoicePaymentsScenes())
        all.push_back(
            {scene.name, [](ProviderContainer&) { return new screenshots::InvoicePaymentsScene; },
             [prepare = scene.prepare](QWidget* page, ProviderContainer&) { prepare(page); }});
    for (const screenshots::AccountServicesSceneEntry& scene : screenshots::accountServicesScenes())
        all.push_back(
            {scene.name,
             [page = scene.page](ProviderContainer&) -> QWidget* {
                 return new screenshots::AccountServicesScene(page);
             },
             [prepare = scene.prepare](QWidget* page, ProviderContainer&) { prepare(page); }});
    // The page takes no choice of its own, so what sets one entry apart is its steps alone.
    for (const screenshots::PartyDebtReminderSceneEntry& scene :
         screenshots::partyDebtReminderScenes())
        all.push_back(
            {scene.name, [](ProviderContainer&) { return new screenshots::PartyDebtReminderScene; },
             [prepare = scene.prepare](QWidget* page, ProviderContainer&) { prepare(page); }});
    for (const screenshots::PortalSceneEntry& scene : screenshots::portalScenes())
        all.push_back(
            {scene.name,
             [variant = scene.variant](ProviderContainer&) -> QWidget* {
                 return new screenshots::PortalScene(variant);
             },
             [prepare = scene.prepare](QWidget* page, ProviderContainer&) { prepare(page); }});
    for (const screenshots::InvoiceReturnsSceneEntry& scene : screenshots::invoiceReturnsScenes())
        all.push_back(
            {scene.name, [build = scene.build](ProviderContainer&) { return build(); },
             [prepare = scene.prepare](QWidget* page, ProviderContainer&) { prepare(page); }});
    // The variant decides everything at construction; afterwards there is only the load to wait
    // for.
    for (const screenshots::PriceRadarSceneEntry& scene : screenshots::priceRadarScenes())
        all.push_back({scene.name,
                       [variant = scene.variant](ProviderContainer&) -> QWidget* {
                           return new screenshots::PriceRadarScene(variant);
                       },
                       [](QWidget* page, ProviderContainer&) {
                           screenshots::PriceRadarScene::of(page).loaded();
                       }});
    for (const screenshots::RadarPagesSceneEntry& scene : screenshots::radarPagesScenes())
        all.push_back({scene.name,
                       [variant = scene.variant](ProviderContainer&) -> QWidget* {
                           return new screenshots::RadarPagesScene(variant);
                       },
                       [](QWidget* page, ProviderContainer&) {
                           screenshots::RadarPagesScene::of(page).loaded();
                       }});
    for (const screenshots::ChequesSceneEntry& scene : screenshots::chequesScenes())
        all.push_back({scene.name,
                       [variant = scene.variant](ProviderContainer&) -> QWidget* {
                           return new screenshots::ChequesScene(variant);
                       },
                       [](QWidget* page, ProviderContainer&) {
                           screenshots::ChequesScene::of(page).open();
                       }});
    // open() may create a bank account before it shows the dialog. Each grab builds a new scene
    // with its own server, so that account is not there for the variant after it.
    for (const screenshots::RecordPaymentSceneEntry& scene : screenshots::recordPaymentScenes())
        all.push_back({scene.name,
                       [variant = scene.variant](ProviderContainer&) -> QWidget* {
                           return new screenshots::RecordPaymentScene(variant);
                       },
                       [](QWidget* page, ProviderContainer&) {
                           screenshots::RecordPaymentScene::of(page).open();
                       }});
    // The builder of each entry does all the work. The empty step has the same effect as leaving
    // it out, since main would then skip it.
    for (const screenshots::InvoiceSettlementSceneEntry& scene :
         screenshots::invoiceSettlementScenes())
        all.push_back({scene.name, [build = scene.build](ProviderContainer&) { return build(); },
                       [](QWidget*, ProviderContainer&) {}});
    for (const screenshots::CatalogFormsSceneEntry& scene : screenshots::catalogFormsScenes())
        all.push_back({scene.name, [build = scene.build](ProviderContainer&) { return build(); },
                       [prepare = scene.prepare](QWidget* page, ProviderContainer&) {
                           if (prepare)
                               prepare(page);
                       }});
    for (const screenshots::TreasurySceneEntry& scene : screenshots::treasuryScenes())
        all.push_back({scene.name,
                       [variant = scene.variant](ProviderContainer&) -> QWidget* {
                           return new screenshots::TreasuryScene(variant);
                       },
                       [](QWidget* page, ProviderContainer&) {
                           screenshots::TreasuryScene::of(page).open();
                       }});
    // The page is the same for each entry; a missing step leaves the form as it opens.
    for (const screenshots::PartyFormSceneEntry& scene : screenshots::partyFormScenes())
        all.push_back({scene.name,
                       [](ProviderContainer&) { return new screenshots::PartyFormScene; },
                       [prepare = scene.prepare](QWidget* page, ProviderContainer&) {
                           if (prepare)
                               prepare(page);
                       }});
    // The tab is chosen after the page is shown, through the scene's own show, which takes the tab
    // and is not the one of QWidget.
    for (const screenshots::PartyDetailSceneEntry& scene : screenshots::partyDetailScenes())
        all.push_back({scene.name,
                       [](ProviderContainer&) { return new screenshots::PartyDetailScene; },
                       [tab = scene.tab](QWidget* page, ProviderContainer&) {
                           screenshots::PartyDetailScene::of(page).show(tab);
                       }});
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform while it is constructed.
    // It replaces a value set outside, so the program needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any page exists, so each is laid out from right to left from the start.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Number and date texts made with the default locale come out in Persian, whatever the machine
    // is set to.
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    // The folder is fixed when the program is compiled, so the source tree has to stay where it
    // was to find the fonts.
    const QString assets = QStringLiteral(ORVANE_SOURCE_DIR "/assets");
    // The fonts are registered before the first theme is built, so its text styles can find them.
    registerAppFonts(assets + QStringLiteral("/fonts"));

    const QString outDir =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    // Creates missing parent folders too and is content with one that exists. If it fails, the
    // first picture that cannot be written ends the run.
    QDir().mkpath(outDir);

    // Shared by the scenes that use the container they are given, and alive for the whole run. It
    // is made after the application object.
    testing::RecordingStandIn standIn;
    const QString base = standIn.baseUrl();

    // A second argument limits the run to the scene of exactly that name, in both themes and at
    // each of its widths. A name that fits none writes nothing and the program still returns 0.
    const QString onlyScene = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    int written = 0;
    for (const bool dark : {false, true}) {
        // Applied before the scenes are built, because builders such as componentGallery read
        // their colours from the current theme only once.
        applyOrvaneTheme(
            app, buildOrvaneTheme(dark ? orvaneDarkColorScheme() : orvaneLightColorScheme()));
        // With two themes, a scene that names no widths gives six pictures, one with {400, 800,
        // 1280} eight and one with {1280} four.
        for (const int width : {400, 800, 1280, kMaximisedWidth}) {
            for (const Scene& scene : scenes()) {
                if ((!onlyScene.isEmpty() && scene.name != onlyScene) || !scene.grabbedAt(width))
                    continue;
                // A new container for each grab, so no state is carried from one picture to the
                // next. It is declared before the page, so the page, which refers to it, is also
                // destroyed first when the function returns early.
                ProviderContainer container(testing::localScopeOverrides(base));
                std::unique_ptr<QWidget> page(scene.build(container));
                page->resize(width, width == kMaximisedWidth ? kMaximisedHeight : 800);
                page->show();
                // Lets the showing and the first layout be handled, as the steps that follow look
                // for visible widgets and click at their positions.
                pause(50);
                if (scene.prepare)
                    scene.prepare(page.get(), container);
                // Time for the last changes to be painted. For scenes without steps of their own
                // it is also most of the time their requests have to be answered.
                pause(250);
                // For example, the home page in the dark theme at 400 goes to home-dark-400.png in
                // the chosen folder.
                const QString file =
                    QStringLiteral("%1/%2-%3-%4.png")
                        .arg(outDir, scene.name,
                             dark ? QStringLiteral("dark") : QStringLiteral("light"))
                        .arg(width);
                // The picture format follows from the ending of the file name. A failure ends the
                // whole run with 1, and the pictures written until then stay.
                if (!page->grab().save(file)) {
                    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
                    return 1;
                }
                ++written;
                // Deleted by hand while the container is still there, instead of at the end of the
                // turn.
                page.reset();
                // Work that the page left in the event queue is handled here, before the container
                // goes at the end of this turn.
                pause(20);
            }
        }
    }
    std::printf("%d screenshots in %s\n", written, qPrintable(QDir(outDir).absolutePath()));
    return 0;
}
