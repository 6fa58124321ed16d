#include "features/invoicing/invoicing_settings_tabs.h"

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_controller.h"
#include "formatting/currency_unit.h"
#include "formatting/latin_digits.h"
#include "invoicing/accounting_settings_page_state.h"
#include "nav/routes.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "preferences/onboarding_exception.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/form_parts.h"
#include "widgets/go_to_accounting_view_button.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/column_box.h"
#include "widgets/ledger_account_picker.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/switch_row.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace orvane {

namespace {

using Values = AccountingSettingsValues;
using AccountSlot = std::optional<qint64> Values::*;

QLabel* settingsMutedText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                             .arg(currentOrvaneTheme().scheme.onSurfaceVariant.name()));
    return label;
}

// A card with its title, a muted subtitle and its children one under the other.
SoftCard* settingsSection(const QString& key, const QString& title, const QString& subtitle,
                          const std::vector<QWidget*>& children, QWidget* parent)
{
    const auto [body, column] = columnBox(8);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, body);
        heading->setWordWrap(true);
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
        column->addWidget(heading);
    }
    if (!subtitle.isEmpty())
        column->addWidget(settingsMutedText(subtitle, body));
    for (QWidget* child : children) {
        if (!title.isEmpty() || !subtitle.isEmpty())
            column->addSpacing(4);
        column->addWidget(child);
    }
    auto* card = new SoftCard(body, parent);
    card->setObjectName(key);
    card->setPadding(QMargins(16, 16, 16, 16));
    return card;
}

// Two or more fields side by side from 500 pixels up.
QWidget* settingsFieldRow(const std::vector<QWidget*>& fields)
{
    auto* row = new QWidget;
    auto* layout = new FieldRowLayout(500, row);
    for (QWidget* field : fields)
        layout->addWidget(field);
    return row;
}

QWidget* settingsTabPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(16);
    return page;
}

void finishSettingsTab(QWidget* page)
{
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

// Two checkable settingsSegments side by side; the checked one is the value.
QWidget* settingsSegments(const QString& key,
                          const std::vector<std::pair<QString, QString>>& choices,
                          std::function<void(int)> chosen, QWidget* parent)
{
    auto* field = new QWidget(parent);
    field->setObjectName(key);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(field);
    const OrvaneTheme& theme = currentOrvaneTheme();
    for (int i = 0; i < int(choices.size()); ++i) {
        auto* segment = new QPushButton(choices[i].second, field);
        segment->setObjectName(AccountingSettingsTabs::segmentKey(key, choices[i].first));
        segment->setCheckable(true);
        segment->setMinimumHeight(40);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 0; padding: 0 16px;"
                           " background: transparent; color: %2; }"
                           "QPushButton:checked { background: %3; color: %4; }")
                .arg(theme.scheme.outline.name(), theme.scheme.onSurface.name(),
                     theme.scheme.secondaryContainer.name(),
                     theme.scheme.onSecondaryContainer.name()));
        group->addButton(segment, i);
        row->addWidget(segment);
    }
    row->addStretch(1);
    QObject::connect(group, &QButtonGroup::idClicked, field, std::move(chosen));
    return field;
}

void checkSettingsSegment(QWidget* field, int index)
{
    const auto buttons = field->findChildren<QPushButton*>();
    for (int i = 0; i < buttons.size(); ++i) {
        QSignalBlocker quiet(buttons[i]);
        buttons[i]->setChecked(i == index);
    }
}

// A tile that opens a route on top of the screen.
SoftCard* settingsLinkTile(ProviderContainer& container, const QString& key, const QString& icon,
                           const QString& title, const QString& subtitle, const QString& route,
                           QWidget* parent)
{
    auto* body = new QWidget;
    const OrvaneTheme& theme = currentOrvaneTheme();
    const auto [row, texts] =
        leadingRow(body, QMargins(), materialIconLabel(icon, theme.scheme.primary, 24, body));
    texts->addWidget(new QLabel(title, body));
    texts->addWidget(settingsMutedText(subtitle, body));
    auto* chevron =
        materialIconLabel(QStringLiteral("chevron_left"), theme.scheme.onSurfaceVariant, 20, body);
    row->addWidget(chevron);
    auto* tile = new SoftCard(body, parent);
    tile->setObjectName(key);
    tile->setOnTap(
        [&container, route] { runDetached(container.read(routerProvider)->push(route)); });
    return tile;
}

std::vector<Account> postableOfType(const std::vector<Account>& chart, AccountType type)
{
    std::vector<Account> kept;
    std::copy_if(chart.begin(), chart.end(), std::back_inserter(kept),
                 [type](const Account& a) { return a.type == type && a.isPostable; });
    return kept;
}

// The "done" key of the rate field.
class RateDoneKeyFilter : public QObject
{
public:
    RateDoneKeyFilter(std::function<void()> done, QObject* parent)
        : QObject(parent), m_done(std::move(done))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_done();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_done;
};

QString editWindowDaysText(int days)
{
    return QString::number(days) + QStringLiteral(" روز");
}

} // namespace

QString AccountingSettingsTabs::segmentKey(const QString& field, const QString& value)
{
    return field + u'-' + value;
}

std::vector<std::optional<int>>
AccountingSettingsTabs::editWindowChoices(std::optional<int> current)
{
    std::set<int> days{7, 30, 90, 365};
    if (current)
        days.insert(*current);
    std::vector<std::optional<int>> choices{std::nullopt};
    choices.insert(choices.end(), days.begin(), days.end());
    return choices;
}

AccountingSettingsTabs::AccountingSettingsTabs(ProviderContainer& container,
                                               AccountingSettingsPageState& state, QWidget* parent)
    : QStackedWidget(parent), m_container(container), m_state(state)
{
    m_chartSubscription = m_container.listen(
        chartOfAccountsControllerProvider,
        [this](const auto&, const ChartOfAccountsState& chart) {
            const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&chart);
            std::vector<Account> accounts = loaded ? loaded->accounts : std::vector<Account>{};
            if (accounts == m_chart && m_chartLoaded == (loaded != nullptr) && count() > 0)
                return;
            m_chart = std::move(accounts);
            m_chartLoaded = loaded != nullptr;
            rebuild();
        },
        FireImmediately::no);
    m_preferencesSubscription = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& preferences) {
            std::optional<UserPreferences> now = preferencesIn(preferences);
            const bool accounting = accountingViewIn(preferences);
            if (now == m_preferences && accounting == m_accountingView && count() > 0)
                return;
            m_preferences = std::move(now);
            m_accountingView = accounting;
            rebuild();
        },
        FireImmediately::no);
    const ChartOfAccountsState chart = m_container.read(chartOfAccountsControllerProvider);
    if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&chart)) {
        m_chart = loaded->accounts;
        m_chartLoaded = true;
    }
    const UserPreferencesState preferences = m_container.read(userPreferencesControllerProvider);
    m_preferences = preferencesIn(preferences);
    m_accountingView = accountingViewIn(preferences);
    rebuild();
}

void AccountingSettingsTabs::rebuild()
{
    const int shown = std::max(0, currentIndex());
    m_refreshers.clear();
    m_vatOnly.clear();
    m_rate = nullptr;
    m_rateError = nullptr;
    m_editWindow = nullptr;
    while (count() > 0) {
        QWidget* old = widget(0);
        removeWidget(old);
        // Out of the page at once: nothing finds the old fields while they wait to go.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    addWidget(generalTab());
    addWidget(salesTab());
    addWidget(chequeTab());
    addWidget(stockTab());
    addWidget(purchaseTab());
    setCurrentIndex(shown);
    refresh();
}

void AccountingSettingsTabs::refresh()
{
    for (const auto& refresher : m_refreshers)
        refresher();
    const bool vat = m_state.values().vatEnabled;
    for (QWidget* part : m_vatOnly)
        part->setVisible(vat);
    refreshRateError();
}

void AccountingSettingsTabs::refreshRateError()
{
    if (!m_rateError)
        return;
    const bool checked = m_rateTouched || m_state.showErrors();
    const std::optional<QString> message = checked && m_state.values().vatEnabled
                                               ? validateVatRate(m_state.values().vatRateText)
                                               : std::nullopt;
    setErrorText(m_rateError, message.value_or(QString()));
}

QWidget* AccountingSettingsTabs::generalTab()
{
    QWidget* page = settingsTabPage(this);
    auto* column = static_cast<QVBoxLayout*>(page->layout());

    const std::vector<CurrencyUnit> units{CurrencyUnit::toman, CurrencyUnit::rial};
    QWidget* unitField = settingsSegments(
        kCurrencyUnitKey,
        {{toWire(units[0]), currencyUnitLabel(units[0])},
         {toWire(units[1]), currencyUnitLabel(units[1])}},
        [this, units](int index) {
            m_state.edit([&](Values& v) { v.displayUnit = units[index]; });
        },
        page);
    m_refreshers.push_back([this, unitField] {
        checkSettingsSegment(unitField, m_state.values().displayUnit == CurrencyUnit::rial ? 1 : 0);
    });
    column->addWidget(settingsSection(
        QStringLiteral("accounting-settings-currency-section"), QStringLiteral("واحد نمایش مبالغ"),
        QStringLiteral(
            "مبالغ در همه‌جا (فاکتور، چک، گزارش‌ها و ورودی‌ها) به این واحد نمایش داده و "
            "وارد می‌شوند. این گزینه فقط شکل نمایش را عوض می‌کند و داده‌های ثبت‌شده "
            "تغییری نمی‌کنند."),
        {unitField}, page));

    auto* related = new QLabel(QStringLiteral("تنظیمات مرتبط"), page);
    related->setObjectName(QStringLiteral("accounting-settings-related-title"));
    related->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    column->addWidget(related);
    struct Link
    {
        const char* key;
        const char* icon;
        QString title;
        QString subtitle;
        QString route;
    };
    const Link links[] = {
        {"accounting-settings-invoice-profile-tile", "receipt_long_outlined",
         QStringLiteral("سربرگ و ظاهر فاکتور"),
         QStringLiteral(
             "اطلاعات فروشنده، لوگو و اندازه‌ی کاغذ چاپ"),
         routes::kSettingsInvoiceProfile},
        {"accounting-settings-thank-you-tile", "favorite_outline",
         QStringLiteral("پیام تشکر از خرید"),
         QStringLiteral(
             "پیام خودکار بعد از خرید، با راه‌های ارتباط با شما"),
         routes::kSettingsThankYou},
        {"accounting-settings-mudian-tile", "account_balance_outlined",
         QStringLiteral("سامانه مؤدیان"),
         QStringLiteral(
             "ارسال خودکار فاکتورها به سازمان مالیاتی، راه‌اندازی و قوانین"),
         routes::kSettingsMudian},
        {"accounting-settings-treasury-accounts-tile", "account_balance_wallet_outlined",
         QStringLiteral("حساب‌های صندوق و بانک"),
         QStringLiteral("صندوق‌ها و حساب‌های بانکی کسب‌وکار"),
         routes::kTreasuryAccounts},
    };
    for (const Link& link : links)
        column->addWidget(settingsLinkTile(m_container, QString::fromLatin1(link.key),
                                           QString::fromLatin1(link.icon), link.title,
                                           link.subtitle, link.route, page));

    if (m_preferences) {
        const std::vector<AppView> views{AppView::business, AppView::accounting};
        QWidget* viewField = settingsSegments(
            kViewFieldKey,
            {{toWire(views[0]), appViewLabel(views[0])},
             {toWire(views[1]), appViewLabel(views[1])}},
            [this, views](int index) { runDetached(changeView(views[index])); }, page);
        checkSettingsSegment(viewField, m_preferences->appView == AppView::accounting ? 1 : 0);
        column->addWidget(settingsSection(
            QStringLiteral("accounting-settings-view-section"), QStringLiteral("نمای برنامه"),
            QStringLiteral(
                "فقط شکل نمایش را عوض می‌کند؛ هیچ اطلاعاتی تغییر نمی‌کند و هر وقت "
                "خواستید برمی‌گردید. این انتخاب مخصوص خود شماست."),
            {viewField}, page));
        if (m_preferences->can(permissions::kSetupManage))
            column->addWidget(settingsLinkTile(
                m_container, QStringLiteral("accounting-settings-rerun-setup-tile"),
                QStringLiteral("restart_alt"),
                QStringLiteral("اجرای دوباره‌ی شروع کار"),
                QStringLiteral(
                    "مرور سریع تنظیمات اولیه‌ی کسب‌وکار؛ مقادیر فعلی شما پر شده‌اند"),
                routes::kSetup, page));
        if (m_preferences->can(permissions::kTeamManage))
            column->addWidget(settingsLinkTile(
                m_container, QStringLiteral("accounting-settings-team-tile"),
                QStringLiteral("group_outlined"), QStringLiteral("همکاران"),
                QStringLiteral(
                    "افزودن حسابدار یا فروشنده و تعیین دسترسی‌ها"),
                routes::kTeam, page));
    }
    finishSettingsTab(page);
    return page;
}

QCoro::Task<> AccountingSettingsTabs::changeView(AppView view)
{
    // Taken now: the page may be gone when the answer comes.
    QPointer<SnackBarHost> host(SnackBarHost::of(this));
    ProviderContainer& container = m_container;
    try {
        PreferencesUpdate update;
        update.appView = view;
        co_await container.read(userPreferencesControllerProvider.notifier()).update(update);
    } catch (const OnboardingException& failure) {
        if (host)
            host->show(SnackBar{.text = failure.message()});
    } catch (...) {
    }
}

QWidget* AccountingSettingsTabs::accountField(const QString& key, const QString& label,
                                              std::vector<Account> offered, AccountSlot slot,
                                              std::optional<QString> helper, QWidget* parent)
{
    LedgerAccountPickerField::Setup setup;
    setup.label = label;
    setup.accounts = offered;
    if (m_chartLoaded)
        setup.allAccounts = m_chart;
    setup.helper = std::move(helper);
    setup.noneLabel = kNoneLabel;
    setup.onChanged = [this, slot](const std::optional<Account>& account) {
        m_state.edit([&](Values& v) {
            v.*slot = account ? std::optional<qint64>(account->id) : std::nullopt;
        });
    };
    auto* field = new LedgerAccountPickerField(std::move(setup), parent);
    field->setObjectName(key);
    m_refreshers.push_back([this, field, offered, slot] {
        const std::optional<qint64> id = m_state.values().*slot;
        const auto found = std::find_if(offered.begin(), offered.end(),
                                        [&](const Account& a) { return id && a.id == *id; });
        field->setAccount(found == offered.end() ? std::nullopt : std::optional(*found));
    });
    return field;
}

SwitchRow* AccountingSettingsTabs::switchRow(const QString& key, const QString& title,
                                             const QString& subtitle, bool Values::*slot,
                                             QWidget* parent)
{
    auto* row = new SwitchRow(title, subtitle, parent);
    row->setObjectName(key);
    connect(row, &QAbstractButton::toggled, this,
            [this, slot](bool on) { m_state.edit([&](Values& v) { v.*slot = on; }); });
    m_refreshers.push_back([this, row, slot] {
        QSignalBlocker quiet(row);
        row->setChecked(m_state.values().*slot);
    });
    return row;
}

QWidget* AccountingSettingsTabs::salesTab()
{
    QWidget* page = settingsTabPage(this);
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    if (m_accountingView)
        column->addWidget(settingsSection(
            QStringLiteral("accounting-settings-sales-section"),
            QStringLiteral("حساب‌های فروش"),
            QStringLiteral(
                "حساب‌هایی که فاکتور فروش روی آن‌ها ثبت می‌شود."),
            {settingsFieldRow({accountField(QStringLiteral("accounting-settings-receivable-field"),
                                            QStringLiteral("حساب دریافتنی فروش"),
                                            postableOfType(m_chart, AccountType::asset),
                                            &Values::salesReceivableAccountId, std::nullopt, page),
                               accountField(QStringLiteral("accounting-settings-revenue-field"),
                                            QStringLiteral("حساب درآمد فروش"),
                                            postableOfType(m_chart, AccountType::revenue),
                                            &Values::salesRevenueAccountId, std::nullopt, page)})},
            page));

    std::vector<QWidget*> vatParts;
    vatParts.push_back(switchRow(
        kVatEnabledKey,
        QStringLiteral(
            "کسب‌وکار من مشمول مالیات بر ارزش‌افزوده است"),
        QStringLiteral(
            "با خاموش کردن، فاکتورهای جدید و ویرایش‌شده بدون مالیات ثبت می‌شوند. "
            "فاکتورهای قبلی تغییری نمی‌کنند."),
        &Values::vatEnabled, page));

    const auto [rateBlock, rateColumn] = columnBox(4, page);
    rateColumn->addWidget(fieldCaption(
        QStringLiteral("نرخ مالیات بر ارزش‌افزوده"), rateBlock));
    auto* rateRow = new QHBoxLayout;
    m_rate = leftToRightField(kVatRateKey, rateBlock);
    m_rate->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    installInputFilters(m_rate, {latinDigitsInputFormatter});
    m_rate->installEventFilter(new RateDoneKeyFilter([this] { emit submitRequested(); }, m_rate));
    rateRow->addWidget(m_rate, 1);
    rateRow->addWidget(new QLabel(QStringLiteral("٪"), rateBlock));
    rateColumn->addLayout(rateRow);
    m_rateError = errorLine(rateBlock, Qt::AlignLeading);
    m_rateError->setObjectName(kVatRateErrorKey);
    rateColumn->addWidget(m_rateError);
    connect(m_rate, &QLineEdit::textEdited, this, [this] { m_rateTouched = true; });
    // The field as it now stands: a change signal can outlive the digit filter's rewrite and
    // carry the text as typed.
    connect(m_rate, &QLineEdit::textChanged, this, [this] {
        const QString text = m_rate->text();
        if (text != m_state.values().vatRateText)
            m_state.edit([&](Values& v) { v.vatRateText = text; });
    });
    m_refreshers.push_back([this] {
        if (m_rate->text() != m_state.values().vatRateText)
            m_rate->setText(m_state.values().vatRateText);
    });
    vatParts.push_back(rateBlock);
    m_vatOnly.push_back(rateBlock);

    SwitchRow* showTax = switchRow(
        kShowTaxKey, QStringLiteral("نمایش مالیات روی فاکتور مشتری"),
        QStringLiteral(
            "پیش‌فرض همه‌ی فاکتورها؛ هر فاکتور را می‌شود جدا تغییر داد. مالیات در هر "
            "حال محاسبه و ثبت می‌شود و فقط نمایش و چاپ فاکتور را عوض می‌کند. اگر "
            "فاکتورها را در سامانه مؤدیان ارسال می‌کنید، مالیات باید نمایش داده شود."),
        &Values::showTaxOnInvoice, page);
    vatParts.push_back(showTax);
    m_vatOnly.push_back(showTax);
    if (m_accountingView) {
        QWidget* vatAccount = accountField(
            QStringLiteral("accounting-settings-vat-field"),
            QStringLiteral("حساب مالیات بر ارزش‌افزوده پرداختنی"),
            postableOfType(m_chart, AccountType::liability), &Values::vatPayableAccountId,
            std::nullopt, page);
        vatParts.push_back(vatAccount);
        m_vatOnly.push_back(vatAccount);
    }
    column->addWidget(settingsSection(
        QStringLiteral("accounting-settings-vat-section"),
        QStringLiteral("مالیات بر ارزش‌افزوده"),
        QStringLiteral(
            "اگر کسب‌وکار شما مشمول مالیات بر ارزش‌افزوده نیست، این گزینه را خاموش "
            "کنید؛ هیچ فاکتوری مالیات نمی‌گیرد و گزینه‌های مالیات در محصول و فاکتور "
            "پنهان می‌شود."),
        vatParts, page));

    const auto [windowBlock, windowColumn] = columnBox(4, page);
    windowColumn->addWidget(fieldCaption(QStringLiteral("مهلت ویرایش پس از صدور"), windowBlock));
    m_editWindow = new OrvaneDropDown(windowBlock);
    m_editWindow->setObjectName(kEditWindowKey);
    windowColumn->addWidget(m_editWindow);
    connect(m_editWindow, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const QVariant chosen = m_editWindow->itemData(index);
        m_state.edit([&](Values& v) {
            v.editWindowDays = chosen.isValid() ? std::optional<int>(chosen.toInt()) : std::nullopt;
        });
    });
    m_refreshers.push_back([this] {
        const std::optional<int> current = m_state.values().editWindowDays;
        QSignalBlocker quiet(m_editWindow);
        m_editWindow->clear();
        for (const std::optional<int>& days : editWindowChoices(current))
            m_editWindow->addItem(days ? editWindowDaysText(*days) : kUntilYearEnd,
                                  days ? QVariant(*days) : QVariant());
        m_editWindow->setCurrentIndex(current ? m_editWindow->findData(*current) : 0);
    });
    column->addWidget(settingsSection(
        QStringLiteral("accounting-settings-edit-window-section"),
        QStringLiteral("ویرایش فاکتور صادرشده"),
        QStringLiteral(
            "اشتباه پیش می‌آید؛ فاکتور صادرشده را می‌شود ویرایش کرد و حساب‌های آن (سند "
            "حسابداری و موجودی کالا) دوباره محاسبه می‌شود. هر ویرایش در تاریخچه‌ی "
            "فاکتور ثبت می‌شود. با بسته شدن سال مالی، فاکتورهای آن سال در هر حال قابل "
            "ویرایش نیستند."),
        {windowBlock}, page));
    finishSettingsTab(page);
    return page;
}

QWidget* AccountingSettingsTabs::chequeTab()
{
    QWidget* page = settingsTabPage(this);
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    if (m_accountingView) {
        const auto assets = postableOfType(m_chart, AccountType::asset);
        const auto liabilities = postableOfType(m_chart, AccountType::liability);
        const auto [rows, rowsColumn] = columnBox(12, page);
        rowsColumn->addWidget(settingsFieldRow(
            {accountField(
                 QStringLiteral("accounting-settings-cheque-receivable-holding-field"),
                 QStringLiteral("حساب چک‌های دریافتنی در جریان وصول"),
                 assets, &Values::chequeReceivableHoldingAccountId, std::nullopt, rows),
             accountField(QStringLiteral("accounting-settings-cheque-payable-holding-field"),
                          QStringLiteral("حساب چک‌های پرداختنی"), liabilities,
                          &Values::chequePayableHoldingAccountId, std::nullopt, rows)}));
        rowsColumn->addWidget(settingsFieldRow(
            {accountField(QStringLiteral("accounting-settings-cheque-receivable-bounced-field"),
                          QStringLiteral("حساب چک‌های برگشتی دریافتنی"),
                          assets, &Values::chequeReceivableBouncedAccountId, std::nullopt, rows),
             accountField(
                 QStringLiteral("accounting-settings-cheque-payable-bounced-field"),
                 QStringLiteral("حساب چک‌های واخواستی پرداختنی"),
                 liabilities, &Values::chequePayableBouncedAccountId, std::nullopt, rows)}));
        column->addWidget(settingsSection(
            QStringLiteral("accounting-settings-cheque-section"),
            QStringLiteral("حساب‌های چک"),
            QStringLiteral(
                "حساب‌هایی که چک‌های دریافتی و پرداختی در هر وضعیت به آن‌ها می‌روند."),
            {rows}, page));
    } else {
        auto* notice = new QWidget;
        auto* noticeColumn = new QVBoxLayout(notice);
        noticeColumn->setContentsMargins(0, 0, 0, 0);
        auto* line = new QHBoxLayout;
        auto* icon = materialIconLabel(QStringLiteral("info_outline"),
                                       currentOrvaneTheme().scheme.primary, 22, notice);
        line->addWidget(icon, 0, Qt::AlignTop);
        auto* text = new QLabel(
            QStringLiteral(
                "حساب‌های چک به‌صورت خودکار تنظیم شده‌اند و در "
                "«نمای حسابداری» قابل تغییرند."),
            notice);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        noticeColumn->addLayout(line);
        noticeColumn->addWidget(new GoToAccountingViewButton(m_container, notice), 0,
                                Qt::AlignLeading);
        auto* card = new SoftCard(notice, page);
        card->setObjectName(kChequeNoticeKey);
        column->addWidget(card);
    }
    finishSettingsTab(page);
    return page;
}

QWidget* AccountingSettingsTabs::stockTab()
{
    QWidget* page = settingsTabPage(this);
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    if (m_accountingView) {
        std::vector<Account> counter = postableOfType(m_chart, AccountType::equity);
        const auto expenses = postableOfType(m_chart, AccountType::expense);
        counter.insert(counter.end(), expenses.begin(), expenses.end());
        column->addWidget(settingsSection(
            QStringLiteral("accounting-settings-stock-section"),
            QStringLiteral("حساب‌های موجودی"),
            QStringLiteral(
                "برای ثبت ارزش موجودی و بهای تمام‌شده‌ی کالاهای فروخته‌شده لازم است. "
                "اگر بهای کالاها را وارد نمی‌کنید، می‌توانید خالی بگذارید."),
            {accountField(
                 QStringLiteral("accounting-settings-stock-inventory-field"),
                 QStringLiteral("حساب موجودی کالا"), postableOfType(m_chart, AccountType::asset),
                 &Values::inventoryAccountId,
                 QStringLiteral(
                     "حساب دارایی؛ ارزش کالاهای موجود در آن نگهداری می‌شود."),
                 page),
             accountField(
                 QStringLiteral("accounting-settings-stock-cogs-field"),
                 QStringLiteral(
                     "حساب بهای تمام‌شده کالای فروش‌رفته"),
                 expenses, &Values::cogsAccountId,
                 QStringLiteral(
                     "حساب هزینه؛ با هر فاکتور فروش، بهای کالا به آن منتقل می‌شود."),
                 page),
             accountField(QStringLiteral("accounting-settings-stock-adjustment-field"),
                          QStringLiteral("حساب مقابل موجودی (اول دوره و تعدیل)"), counter,
                          &Values::inventoryAdjustmentAccountId,
                          QStringLiteral("حساب سرمایه یا هزینه؛ طرف مقابل ثبت موجودی اول دوره و "
                                         "تعدیل‌هاست."),
                          page)},
            page));
    }
    column->addWidget(settingsSection(
        QStringLiteral("accounting-settings-stock-switch-card"), {}, {},
        {switchRow(
            kAllowNegativeKey, QStringLiteral("اجازه‌ی فروش بیش از موجودی"),
            QStringLiteral(
                "اگر خاموش باشد، صدور فاکتوری که از موجودی ثبت‌شده بیشتر بفروشد "
                "رد می‌شود."),
            &Values::allowNegativeStock, page)},
        page));
    finishSettingsTab(page);
    return page;
}

QWidget* AccountingSettingsTabs::purchaseTab()
{
    QWidget* page = settingsTabPage(this);
    auto* column = static_cast<QVBoxLayout*>(page->layout());
    if (m_accountingView)
        column->addWidget(settingsSection(
            QStringLiteral("accounting-settings-purchase-section"),
            QStringLiteral("حساب‌های خرید"),
            QStringLiteral("برای ثبت فاکتور خرید لازم است. اگر خالی بمانند، صدور فاکتور خرید از "
                           "شما می‌خواهد آن‌ها را مشخص کنید."),
            {accountField(
                 QStringLiteral("accounting-settings-purchase-payable-field"),
                 QStringLiteral("حساب پرداختنی تأمین‌کنندگان"),
                 postableOfType(m_chart, AccountType::liability), &Values::purchasePayableAccountId,
                 QStringLiteral(
                     "حساب بدهی؛ آنچه به تأمین‌کنندگان بدهکارید در آن "
                     "نگهداری می‌شود."),
                 page),
             accountField(QStringLiteral("accounting-settings-purchase-expense-field"),
                          QStringLiteral("حساب هزینه خرید"),
                          postableOfType(m_chart, AccountType::expense),
                          &Values::purchaseExpenseAccountId,
                          QStringLiteral("حساب هزینه؛ خرید خدمات و کالاهای بدون پیگیری موجودی در "
                                         "آن ثبت می‌شود."),
                          page),
             accountField(
                 QStringLiteral("accounting-settings-purchase-input-vat-field"),
                 QStringLiteral("حساب مالیات خرید (قابل استرداد)"),
                 postableOfType(m_chart, AccountType::asset), &Values::inputVatAccountId,
                 QStringLiteral(
                     "حساب دارایی؛ مالیات ارزش افزوده‌ی فاکتورهای خرید "
                     "به‌عنوان اعتبار مالیاتی در آن ثبت می‌شود."),
                 page)},
            page));
    column->addWidget(settingsSection(
        QStringLiteral("accounting-settings-purchase-switch-card"), {}, {},
        {switchRow(
            kAllocateKey,
            QStringLiteral("افزودن هزینه‌های جانبی به بهای کالا"),
            QStringLiteral(
                "اگر روشن باشد، هزینه‌ی حمل و مشابه آن در فاکتور خرید به نسبت "
                "مبلغ، روی بهای تمام‌شده‌ی کالاهای همان فاکتور تقسیم می‌شود. اگر "
                "خاموش باشد، هزینه‌ی جداگانه ثبت می‌شود."),
            &Values::allocateSideCosts, page)},
        page));
    finishSettingsTab(page);
    return page;
}

} // namespace orvane
