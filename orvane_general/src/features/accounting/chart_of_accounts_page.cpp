/*
 * Builds the chart of accounts screen: a tree model over a flat list of nodes, a setup card for an
 * empty chart, and the page that holds both. The page listens to the chart controller's state, and
 * render() picks the loading, error, setup or tree view from it. Loaded accounts pass through
 * showAccounts(), which refills the model and puts the open branches and the current row back by
 * account id. Toolbar, context menu, double click and Enter all act on the tree's current row.
 * Forms, deletion and bootstrap run as detached coroutines, and their results come back as a new
 * controller state.
 */
#include "features/accounting/chart_of_accounts_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/chart_of_accounts_exception.h"
#include "accounting/models/business_category.h"
#include "api/connection_status.h"
#include "features/accounting/accounting_page_parts.h"
#include "formatting/jalali_format.h"
#include "foundation/foundation_providers.h"
#include "nav/routes.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/time/clock.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "widgets/catalog_chip.h"
#include "widgets/error_state_view.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/switch_row.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace orvane {

// Finishes when the sheet closes. The bool result type is required by the sheet's template, and
// the value is dropped.
QCoro::Task<> showHierarchyInfoSheet(QWidget* anchor)
{
    // The builder ignores its closer because nothing in the content gives an answer: there is a
    // title, two muted texts and the list of levels.
    ModalBuilder<bool> build = [](ModalCloser<bool>) -> QWidget* {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("chart-hierarchy-sheet"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 8, 24, 24);
        column->setSpacing(12);
        auto* title = new QLabel(
            QStringLiteral("ساختار حساب‌ها چطور کار می‌کند؟"));
        title->setFont(scaledFont(title->font(), 1.2));
        column->addWidget(title);
        column->addWidget(mutedLabel(QStringLiteral(
            "حساب‌ها مثل یک درخت، در ۴ سطح زیر هم قرار "
            "می‌گیرند؛ مثلاً یک حساب بانکی این‌طور "
            "دسته‌بندی می‌شود:")));
        auto* levels = new QLabel(QStringLiteral("۱. گروه — «دارایی‌ها»\n"
                                                 "۲. کل — «دارایی‌های جاری»\n"
                                                 "۳. معین — «صندوق و بانک»\n"
                                                 "۴. تفصیلی — «بانک ملت»"));
        column->addWidget(levels);
        column->addWidget(mutedLabel(QStringLiteral(
            "فقط حساب‌های «تفصیلی» می‌توانند تراکنش بپذیرند؛ "
            "سطح‌های بالاتر صرفاً برای دسته‌بندی هستند.")));
        return content;
    };
    try {
        co_await showSheet<bool>(anchor, std::move(build));
    } catch (...) {
        // Only shows text; closing it in any way is the end of it.
    }
}

// ---- The tree's model ----

void AccountTreeModel::setAccounts(const std::vector<Account>& accounts)
{
    // An index carries a position in m_tree.nodes, so replacing the nodes would make old indexes
    // point at other accounts. The reset tells views and the selection model to drop them, and it
    // must enclose both the new tree and the new row table.
    beginResetModel();
    m_tree = accountTreeOf(accounts);
    // m_rowOf holds each node's position among its siblings, which parent() and indexOfId() need
    // to build an index without searching. With roots {0, 3} and node 0 having children {1, 2},
    // nodes 0 and 3 get rows 0 and 1, and nodes 1 and 2 also get rows 0 and 1.
    m_rowOf.assign(m_tree.nodes.size(), 0);
    for (std::size_t i = 0; i < m_tree.roots.size(); ++i)
        m_rowOf[std::size_t(m_tree.roots[i])] = int(i);
    for (const auto& node : m_tree.nodes)
        for (std::size_t i = 0; i < node.children.size(); ++i)
            m_rowOf[std::size_t(node.children[i])] = int(i);
    endResetModel();
}

// Gives positions in m_tree.nodes, in row order. A negative node stands for the invisible root
// above the top rows.
const std::vector<int>& AccountTreeModel::childrenOf(int node) const
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::vector<int> none;
    if (node < 0)
        return m_tree.roots;
    const auto& entry = m_tree.nodes[std::size_t(node)];
    // A detail account is the lowest level, so it is shown as a leaf whatever its node lists as
    // children. index() and rowCount() both ask here and therefore agree.
    return entry.account.level == AccountLevel::detail ? none : entry.children;
}

// The pointer leads into m_tree and holds only until the next setAccounts(). Callers that wait, or
// that may cause a reload, need a copy, as selected() makes.
const Account* AccountTreeModel::accountAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // Internal ids are the node's position plus one, so id 1 is node 0. Each place that builds an
    // index adds the one, and each place that reads it takes it off.
    return &m_tree.nodes[std::size_t(index.internalId() - 1)].account;
}

// Searches the nodes from the start, so the cost grows with the size of the chart. An id that is
// not in the chart gives an invalid index, which callers use as the test for a vanished account.
QModelIndex AccountTreeModel::indexOfId(qint64 id) const
{
    for (std::size_t i = 0; i < m_tree.nodes.size(); ++i)
        if (m_tree.nodes[i].account.id == id)
            return createIndex(m_rowOf[i], 0, quintptr(i + 1));
    return {};
}

// Turns a row under a parent into a node position. With node 0 having children {1, 2}, row 1 under
// it is node 2, stored as internal id 3.
QModelIndex AccountTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const int node = parent.isValid() ? int(parent.internalId() - 1) : -1;
    const auto& children = childrenOf(node);
    // Views may ask for rows or columns that do not exist; an invalid index is the answer Qt
    // expects, and the check also guards the lookup below.
    if (row < 0 || row >= int(children.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, quintptr(children[std::size_t(row)] + 1));
}

// The inverse of index(): the two must agree on row, column and internal id, or views lose track
// of branches.
QModelIndex AccountTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const int parentNode = m_tree.nodes[std::size_t(child.internalId() - 1)].parent;
    if (parentNode == AccountTree::kNone)
        return {};
    // The row is the parent's own place among its siblings, not the child's row. Column 0 is used
    // because only that column has children.
    return createIndex(m_rowOf[std::size_t(parentNode)], 0, quintptr(parentNode + 1));
}

int AccountTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only the first column carries children. Without this, the same branch
    // would hang under all three cells of a row.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(childrenOf(parent.isValid() ? int(parent.internalId() - 1) : -1).size());
}

int AccountTreeModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QString AccountTreeModel::levelHint(AccountLevel level)
{
    switch (level) {
    case AccountLevel::group:
        return QStringLiteral("بالاترین سطح؛ فقط برای دسته‌بندی");
    case AccountLevel::general:
        return QStringLiteral("دسته کلی زیرمجموعه‌ی گروه");
    case AccountLevel::sub:
        return QStringLiteral("دسته جزئی‌تر زیرمجموعه‌ی کل");
    case AccountLevel::detail:
        return QStringLiteral("تنها سطحی که تراکنش می‌پذیرد");
    // An unknown level has no hint and falls through to the empty string below.
    case AccountLevel::unknown:
        break;
    }
    return {};
}

QVariant AccountTreeModel::data(const QModelIndex& index, int role) const
{
    const Account* account = accountAt(index);
    if (!account)
        return {};
    // Answered before the column is looked at, so every cell of a row gives the same key, made
    // from the account's id.
    if (role == kKeyRole)
        return ChartOfAccountsPage::nodeKey(account->id);
    if (role == Qt::ForegroundRole && index.column() == 2)
        return currentOrvaneTheme().scheme.onSurfaceVariant;
    // The three text roles share one answer per cell, so a name cut off by a narrow column can
    // still be read in its tooltip.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case 0:
        return account->name;
    case 1:
        return isolatedCode(account->code) + QStringLiteral(" · ") +
               accountLevelLabel(account->level) + QStringLiteral(" · ") +
               accountTypeLabel(account->type);
    default:
        return levelHint(account->level);
    }
}

QVariant AccountTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // One title per column, in the order of the cases in data(). A change to columnCount() needs a
    // matching entry here, because section is used as the position without a check.
    static const char* const titles[] = {"نام", "کد · سطح · نوع", "راهنما"};
    return QString::fromUtf8(titles[section]);
}

// ---- The empty chart's card ----

EmptyChartSetup::EmptyChartSetup(ProviderContainer& container, std::function<void()> onSkip,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_onSkip(std::move(onSkip))
{
    auto* inside = new QWidget;
    auto* column = new QVBoxLayout(inside);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(materialIconLabel(QStringLiteral("account_tree"),
                                          currentOrvaneTheme().scheme.primary, 28, inside));
    auto* title =
        new QLabel(QStringLiteral("بیایید چارت حساب‌ها را بسازیم"));
    title->setFont(scaledFont(title->font(), 1.2));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(mutedLabel(QStringLiteral(
        "کسب‌وکار خود را انتخاب کنید تا یک چارت حساب استاندارد "
        "برایتان ساخته شود؛ هر زمان هم می‌توانید خودتان "
        "حساب‌ها را دستی بسازید.")));
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(new QLabel(QStringLiteral("نوع کسب‌وکار")));
    m_optionsLoading = new ProgressSpinner(16, inside);
    kindRow->addWidget(m_optionsLoading);
    kindRow->addStretch(1);
    column->addLayout(kindRow);
    m_chips = new QWidget(inside);
    // The layout attaches itself to m_chips through its constructor; renderChips() later reaches
    // it through layout().
    new FlowLayout(m_chips, 8);
    column->addWidget(m_chips);

    m_samples = new SwitchRow(
        QStringLiteral("ایجاد چند حساب نمونه برای شروع سریع‌تر"),
        QString(), inside);
    m_samples->setObjectName(kSamplesKey);
    // On from the start, so a category the user picks is sent unless they switch the samples off.
    m_samples->setChecked(true);
    column->addWidget(m_samples);

    m_yearToggle = new QPushButton(inside);
    m_yearToggle->setObjectName(kYearToggleKey);
    m_yearToggle->setProperty("orvaneVariant", QStringLiteral("text"));
    m_yearToggle->setIcon(materialIcon(QStringLiteral("calendar_month"),
                                       currentOrvaneTheme().scheme.onSurfaceVariant, 20));
    m_yearToggle->setText(QStringLiteral("تغییر تاریخ شروع سال مالی") + QChar(u'\n') +
                          QStringLiteral("پیش‌فرض: ۱ فروردین"));
    m_yearToggle->setAccessibleDescription(QStringLiteral("collapsed"));
    // m_yearOpen does more than show the section: confirm() reads it to decide whether the picked
    // date is sent.
    connect(m_yearToggle, &QPushButton::clicked, this, [this] {
        m_yearOpen = !m_yearOpen;
        m_yearSection->setVisible(m_yearOpen);
        m_yearToggle->setAccessibleDescription(m_yearOpen ? QStringLiteral("expanded")
                                                          : QStringLiteral("collapsed"));
    });
    column->addWidget(m_yearToggle, 0, Qt::AlignLeading);
    m_yearSection = new QWidget(inside);
    auto* yearColumn = bareColumn(m_yearSection);
    yearColumn->addWidget(new QLabel(QStringLiteral("تاریخ شروع سال مالی")));
    m_yearField = new QPushButton(m_yearSection);
    m_yearField->setObjectName(kYearFieldKey);
    m_yearField->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_yearField->setIcon(materialIcon(QStringLiteral("calendar_today"),
                                      currentOrvaneTheme().scheme.onSurfaceVariant, 20));
    // A button's signal cannot wait for a coroutine, so the work is started detached. The same
    // holds for the confirm button below.
    connect(m_yearField, &QPushButton::clicked, this, [this] { runDetached(pickStart()); });
    yearColumn->addWidget(m_yearField, 0, Qt::AlignLeading);
    yearColumn->addWidget(
        mutedLabel(QStringLiteral("اگر تاریخی انتخاب نکنید، ۱ فروردین در نظر گرفته "
                                  "می‌شود.")));
    m_yearSection->hide();
    column->addWidget(m_yearSection);

    m_confirm = new QPushButton(QStringLiteral("ایجاد چارت حساب‌ها"), inside);
    m_confirm->setObjectName(kConfirmKey);
    connect(m_confirm, &QPushButton::clicked, this, [this] { runDetached(confirm()); });
    column->addWidget(m_confirm);
    m_skip = new QPushButton(QStringLiteral("رد کردن، خودم می‌سازم"), inside);
    m_skip->setObjectName(kSkipKey);
    m_skip->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(m_skip, &QPushButton::clicked, this, [this] {
        if (m_onSkip)
            m_onSkip();
    });
    column->addWidget(m_skip);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* card = new SoftCard(inside);
    card->setPadding(QMargins(16, 16, 16, 16));
    outer->addWidget(card);
    outer->addStretch(1);

    // The listener covers later changes of the options; the direct call after it draws the state
    // that is already there, so the chips do not wait for a change.
    m_options = m_container.listen(chartOfAccountsBootstrapOptionsProvider,
                                   [this](const auto&, const auto&) { renderOptions(); });
    renderOptions();
}

void EmptyChartSetup::renderOptions()
{
    const auto value = m_container.read(chartOfAccountsBootstrapOptionsProvider);
    m_optionsLoading->setVisible(value.isLoading());
    // Emptied before the new value is examined, so categories from an earlier load do not stay on
    // offer after a failure.
    m_offered.clear();
    // While the options load or when they fail, only "سایر" is offered.
    if (!value.isLoading() && !value.hasError())
        if (const auto* options = value.valueOrNull())
            m_offered = options->categories;
    renderChips();
}

// Rebuilds all chips from m_offered. The chosen category lives in m_category and not in the chips,
// so the choice survives the rebuild.
void EmptyChartSetup::renderChips()
{
    // deleteLater() keeps the old chips alive until control is back in the event loop. The list is
    // cleared at once so that nothing here touches them again.
    for (auto& [chip, category] : m_chipButtons)
        chip->deleteLater();
    m_chipButtons.clear();
    // Each offered category becomes a filled optional, and the empty one added at the end is the
    // "سایر" chip. Two offered categories therefore give three chips.
    std::vector<std::optional<BusinessCategory>> choices(m_offered.begin(), m_offered.end());
    choices.push_back(std::nullopt);
    for (const auto& choice : choices) {
        auto* chip = new CatalogChip(businessCategoryLabel(choice), {}, m_chips);
        chip->setObjectName(choice ? kCategoryChipPrefix + toWire(*choice) : kOtherChipKey);
        // Two empty optionals compare equal, so the "سایر" chip is marked while m_category is
        // empty.
        chip->setSelected(choice == m_category);
        // The options may arrive while a bootstrap is running; chips made then must start disabled
        // like the rest of the card.
        chip->setEnabled(!m_working);
        // The click stores the choice and then sets every chip's mark again, which takes the mark
        // off the previous one. The choice is captured by value because the loop variable ends
        // with its turn.
        connect(chip, &CatalogChip::clicked, this, [this, choice] {
            m_category = choice;
            for (auto& [button, category] : m_chipButtons)
                button->setSelected(category == m_category);
        });
        m_chips->layout()->addWidget(chip);
        m_chipButtons.emplace_back(chip, choice);
    }
}

// Sets the flag and the controls together: the flag stops a second confirm() and reaches chips
// built later, while the controls show the user that work is going on.
void EmptyChartSetup::setWorking(bool working)
{
    m_working = working;
    for (auto& [chip, category] : m_chipButtons)
        chip->setEnabled(!working);
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_samples, m_yearToggle, m_yearField, m_confirm, m_skip})
        control->setEnabled(!working);
    m_confirm->setText(working ? QStringLiteral("…")
                               : QStringLiteral("ایجاد چارت حساب‌ها"));
}

// Lets the user pick the first day of the fiscal year and keeps it in m_start, with the button's
// text showing the same date.
QCoro::Task<> EmptyChartSetup::pickStart()
{
    try {
        // The current year comes from the clock provider and is counted in the Jalali calendar.
        const int year = toJalali(m_container.read(clockProvider)->now().date()).year;
        const QDate initial = m_start.value_or(fromJalali(year, 1, 1));
        // The range runs from the first day of last year to the end of next year: in 1404 that is
        // 1403/1/1 to 1405/12/29, opening at 1404/1/1 when nothing was picked before. Day 29
        // exists in the last month of every Jalali year, while day 30 comes only in leap years.
        const std::optional<QDate> picked =
            co_await guarded(this, showOrvaneDatePicker(this, fromJalali(year - 1, 1, 1), initial,
                                                        fromJalali(year + 1, 12, 29)));
        // Closing the picker without a date leaves both m_start and the button's text as they
        // were.
        if (!picked)
            co_return;
        m_start = *picked;
        m_yearField->setText(formatJalali(*picked));
    } catch (...) {
        // Cancelled: the earlier choice stays.
    }
}

QCoro::Task<> EmptyChartSetup::confirm()
{
    // No wait lies between this check and setWorking(true), so a second click cannot slip in and
    // start another bootstrap.
    if (m_working)
        co_return;
    setWorking(true);
    // A category only with the sample accounts; a date only while its section is open.
    const std::optional<BusinessCategory> category =
        m_samples->isChecked() ? m_category : std::nullopt;
    // Folding the section does not clear m_start: a date picked and then folded away is not sent,
    // but counts again once the section is reopened.
    const std::optional<QDate> start = m_yearOpen ? m_start : std::nullopt;
    // Stays empty on success. Both kinds of failure end in this one string, so there is a single
    // place that shows the message.
    QString failure;
    try {
        auto& chart = m_container.read(chartOfAccountsControllerProvider.notifier());
        co_await guarded(this, chart.bootstrapAccounts(category, start));
    } catch (const ChartOfAccountsException& refused) {
        // A refusal from the chart brings its own text for the user; any other exception gets the
        // general one.
        failure = refused.message();
    } catch (...) {
        failure = genericFallbackText();
    }
    if (!failure.isEmpty())
        showAccountingSnack(this, failure);
    setWorking(false);
}

// ---- The page ----

ChartOfAccountsPage::ChartOfAccountsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    auto* column = bareColumn(this, 0);
    auto* bar = new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this);
    auto* year = accountingIconButton(QStringLiteral("event_note"), QStringLiteral("سال مالی"),
                                      kFiscalYearKey, bar);
    connect(year, &QToolButton::clicked, this,
            [this] { runDetached(m_container.read(routerProvider)->push(routes::kFiscalYear)); });
    bar->addAction(year);
    auto* help = accountingIconButton(QStringLiteral("help_outline"),
                                      QStringLiteral("راهنمای ساختار حساب‌ها"),
                                      kHelpKey, bar);
    connect(help, &QToolButton::clicked, this,
            [this] { runDetached(showHierarchyInfoSheet(this)); });
    bar->addAction(help);
    auto* more =
        accountingIconButton(QStringLiteral("more_vert"),
                             QStringLiteral("گزینه‌های بیشتر"), kMoreKey, bar);
    // The button has no action of its own, so a plain click opens the menu at once.
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    QAction* addRoot =
        menu->addAction(QStringLiteral("افزودن گروه سطح‌بالا (پیشرفته)"));
    addRoot->setObjectName(kAddRootKey);
    connect(addRoot, &QAction::triggered, this, [this] { openAddRoot(); });
    more->setMenu(menu);
    bar->addAction(more);
    column->addWidget(bar);

    // Holds the four views that render() switches between. The error and setup hosts get a layout
    // here and their content later, when their state first occurs.
    m_body = new QStackedWidget(this);
    m_loading = new QWidget;
    m_loading->setObjectName(kLoadingKey);
    (new QVBoxLayout(m_loading))->addWidget(new ProgressSpinner(36), 0, Qt::AlignCenter);
    m_body->addWidget(m_loading);
    m_errorHost = new QWidget;
    new QVBoxLayout(m_errorHost);
    m_body->addWidget(m_errorHost);
    m_setupHost = new QWidget;
    m_setupHost->setObjectName(kEmptySetupKey);
    new QVBoxLayout(m_setupHost);
    m_body->addWidget(m_setupHost);

    m_treeHost = new QWidget;
    auto* treeColumn = new QVBoxLayout(m_treeHost);
    treeColumn->setContentsMargins(16, 8, 16, 16);
    auto* actions = new QHBoxLayout;
    m_selectedName = mutedLabel(QString());
    actions->addWidget(m_selectedName, 1);
    m_ledger = accountingIconButton(QStringLiteral("receipt_long"), QStringLiteral("گردش حساب"),
                                    kLedgerKey, m_treeHost);
    m_edit = accountingIconButton(QStringLiteral("edit"), QStringLiteral("ویرایش"), kEditKey,
                                  m_treeHost);
    m_addChild = accountingIconButton(QStringLiteral("add"), QStringLiteral("افزودن زیرمجموعه"),
                                      kAddChildKey, m_treeHost);
    m_delete = accountingIconButton(QStringLiteral("delete_outline"), QStringLiteral("حذف"),
                                    kDeleteKey, m_treeHost);
    for (QToolButton* action : {m_ledger, m_edit, m_addChild, m_delete})
        actions->addWidget(action);
    // The four handlers look up the current account at the time of the click and do nothing
    // without one. They pass on a copy, so a reload of the model cannot pull the account away.
    connect(m_ledger, &QToolButton::clicked, this, [this] {
        if (auto account = selected())
            openLedger(*account);
    });
    connect(m_edit, &QToolButton::clicked, this, [this] {
        if (auto account = selected())
            openEdit(*account);
    });
    connect(m_addChild, &QToolButton::clicked, this, [this] {
        if (auto account = selected())
            openAddChild(*account);
    });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (auto account = selected())
            runDetached(confirmDelete(*account));
    });
    treeColumn->addLayout(actions);
    m_tree = new QTreeView(m_treeHost);
    m_tree->setObjectName(kTreeKey);
    m_tree->setAccessibleName(QStringLiteral("درخت حساب‌ها"));
    m_model = new AccountTreeModel(m_tree);
    // Must come before the connections to selectionModel() below, because setModel() gives the
    // view a new selection model.
    m_tree->setModel(m_model);
    // Every row is one line of text, so the view can measure one row and skip the others, which
    // matters for a long chart.
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    // Without this policy the view does not emit customContextMenuRequested, and openMenu() would
    // never run.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setStretchLastSection(true);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->setColumnWidth(0, 260);
    m_tree->setColumnWidth(1, 220);
    connect(m_tree, &QTreeView::customContextMenuRequested, this, &ChartOfAccountsPage::openMenu);
    // A click only selects; a double click opens the ledger (a group still opens or closes).
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        const Account* account = m_model->accountAt(index);
        if (account && account->level == AccountLevel::detail && account->isPostable)
            openLedger(*account);
    });
    // Enter has to be caught before the tree handles it itself; eventFilter() passes it to
    // activate().
    m_tree->installEventFilter(this);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { refreshActions(); });
    // Right to left, Qt repaints only the text of the rows the selection leaves and reaches,
    // not their indent and branch mark: the old row would keep a piece of the highlight there.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, m_tree,
            [this] { m_tree->viewport()->update(); });
    // A model reset clears the current row without a currentChanged signal, so the toolbar would
    // go on showing the old account's name and buttons.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { refreshActions(); });
    treeColumn->addWidget(m_tree, 1);
    m_body->addWidget(m_treeHost);
    column->addWidget(new ResponsiveCenter(m_body, 960, this), 1);

    // Comes last because render() uses the body, the tree and the toolbar. The direct call draws
    // the present state, and the listener handles the ones after it.
    m_subscription =
        m_container.listen(chartOfAccountsControllerProvider,
                           [this](const auto&, const ChartOfAccountsState& next) { render(next); });
    render(m_container.read(chartOfAccountsControllerProvider));
}

ChartOfAccountsPage::~ChartOfAccountsPage() = default;

void ChartOfAccountsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A compact window keeps the name and the code; the level's hint is in the tooltip.
    const bool compact = width() < 600;
    m_tree->setColumnHidden(2, compact);
    // In a window 500 wide the name gets 250; from 600 upwards it gets the fixed 260. The width is
    // set again on every resize, over one the user dragged.
    m_tree->setColumnWidth(0, compact ? width() / 2 : 260);
}

ChartOfAccountsController& ChartOfAccountsPage::chart()
{
    return m_container.read(chartOfAccountsControllerProvider.notifier());
}

// Loading and error states return before the model is touched, so open branches and the current
// row are still in the tree when the next loaded state arrives.
void ChartOfAccountsPage::render(const ChartOfAccountsState& state)
{
    if (std::holds_alternative<ChartOfAccountsLoading>(state)) {
        m_body->setCurrentWidget(m_loading);
        return;
    }
    if (const auto* error = std::get_if<ChartOfAccountsError>(&state)) {
        QLayout* host = m_errorHost->layout();
        // takeAt() hands over only the layout item; its widget has to be deleted separately, and
        // before the item that leads to it. Otherwise old error views would pile up in the host.
        while (QLayoutItem* item = host->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        host->addWidget(
            new ErrorStateView(error->message, [this] { runDetached(chart().reload()); }));
        m_body->setCurrentWidget(m_errorHost);
        return;
    }
    const auto& accounts = std::get<ChartOfAccountsLoaded>(state).accounts;
    // Runs for an empty chart too: the tree behind the setup card must already be blank when the
    // user skips.
    showAccounts(accounts);
    if (accounts.empty() && !m_skipped) {
        QLayout* host = m_setupHost->layout();
        while (QLayoutItem* item = host->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        host->addWidget(new EmptyChartSetup(m_container, [this] {
            // Skipped for as long as the page lives: the blank tree, not the card.
            m_skipped = true;
            m_body->setCurrentWidget(m_treeHost);
        }));
        m_body->setCurrentWidget(m_setupHost);
        return;
    }
    m_body->setCurrentWidget(m_treeHost);
    // Only when showAccounts() could not restore a row, as on the first load, does the first
    // account become current.
    if (!m_tree->currentIndex().isValid() && m_model->rowCount() > 0)
        m_tree->setCurrentIndex(m_model->index(0, 0));
    refreshActions();
}

void ChartOfAccountsPage::showAccounts(const std::vector<Account>& accounts)
{
    // Every change reloads the whole chart: the tree keeps what was open and where the user was.
    std::set<qint64> expanded;
    // Walks down only through open branches. A branch that is open inside a closed one is
    // therefore not recorded and comes back closed.
    const std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (!m_tree->isExpanded(index))
                continue;
            expanded.insert(m_model->accountAt(index)->id);
            collect(index);
        }
    };
    collect({});
    std::optional<qint64> current;
    std::optional<qint64> currentParent;
    // Copies the ids out before the model is refilled, because the pointer and all indexes are
    // dead after setAccounts().
    if (const Account* account = m_model->accountAt(m_tree->currentIndex())) {
        current = account->id;
        currentParent = account->parentId;
    }

    m_model->setAccounts(accounts);
    // Ids of accounts that are gone give an invalid index and are skipped.
    for (const qint64 id : expanded)
        if (const QModelIndex index = m_model->indexOfId(id); index.isValid())
            m_tree->expand(index);
    // A deleted account leaves its parent selected.
    for (const std::optional<qint64>& id : {current, currentParent}) {
        if (id && m_model->indexOfId(*id).isValid()) {
            select(*id);
            break;
        }
    }
}

// Makes the account current and brings it into view; an id the chart does not hold is ignored.
void ChartOfAccountsPage::select(qint64 id)
{
    const QModelIndex index = m_model->indexOfId(id);
    if (!index.isValid())
        return;
    // Opens every ancestor, since a row inside a closed branch cannot be seen or scrolled to.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        m_tree->expand(above);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
}

// Gives an empty set while the chart is loading or has failed. pushForm() compares two of these
// sets to find a new account.
std::set<qint64> ChartOfAccountsPage::shownIds() const
{
    std::set<qint64> ids;
    const ChartOfAccountsState state = m_container.read(chartOfAccountsControllerProvider);
    if (const auto* loaded = std::get_if<ChartOfAccountsLoaded>(&state))
        for (const Account& account : loaded->accounts)
            ids.insert(account.id);
    return ids;
}

bool ChartOfAccountsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            activate(m_tree->currentIndex());
            // Returning true keeps the key from the tree, so Enter does one thing only. Return and
            // the keypad's Enter are separate keys in Qt, hence the two tests.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Enter on a postable detail account opens its ledger, on any other detail account does nothing,
// and on a higher level opens or closes the branch.
void ChartOfAccountsPage::activate(const QModelIndex& index)
{
    const Account* account = m_model->accountAt(index);
    if (!account)
        return;
    if (account->level == AccountLevel::detail) {
        if (account->isPostable)
            openLedger(*account);
        return;
    }
    // The current cell may be in any column, while the children hang on column 0.
    const QModelIndex node = index.siblingAtColumn(0);
    m_tree->setExpanded(node, !m_tree->isExpanded(node));
}

// Returns a copy and not the model's pointer, so that callers may hold it across a reload or a
// dialog.
std::optional<Account> ChartOfAccountsPage::selected() const
{
    if (const Account* account = m_model->accountAt(m_tree->currentIndex()))
        return *account;
    return std::nullopt;
}

void ChartOfAccountsPage::refreshActions()
{
    const std::optional<Account> account = selected();
    // False without an account, so the tests below stop before they read from an empty optional.
    const bool detail = account && account->level == AccountLevel::detail;
    m_selectedName->setText(account ? account->name : QString());
    // A ledger only for a postable detail account; children only under other levels.
    m_ledger->setVisible(detail && account->isPostable);
    m_edit->setVisible(account.has_value());
    m_addChild->setVisible(account && !detail);
    m_delete->setVisible(account.has_value());
}

void ChartOfAccountsPage::openMenu(const QPoint& at)
{
    // The point is in the viewport's coordinates, which both indexAt() and the mapping to the
    // screen at the end expect.
    const QModelIndex index = m_tree->indexAt(at);
    if (!index.isValid())
        return;
    // The row under the pointer becomes current first, so the menu, the toolbar and the highlight
    // all refer to the same account.
    m_tree->setCurrentIndex(index);
    const std::optional<Account> account = selected();
    if (!account)
        return;
    // Lives on the stack because exec() returns only after the menu has closed. Events still run
    // meanwhile, and the chart may reload, so each action captures its own copy of the account.
    QMenu menu(this);
    const bool detail = account->level == AccountLevel::detail;
    if (detail && account->isPostable)
        connect(menu.addAction(QStringLiteral("گردش حساب")), &QAction::triggered, this,
                [this, a = *account] { openLedger(a); });
    connect(menu.addAction(QStringLiteral("ویرایش")), &QAction::triggered, this,
            [this, a = *account] { openEdit(a); });
    if (!detail)
        connect(menu.addAction(QStringLiteral("افزودن زیرمجموعه")), &QAction::triggered, this,
                [this, a = *account] { openAddChild(a); });
    connect(menu.addAction(QStringLiteral("حذف")), &QAction::triggered, this,
            [this, a = *account] { runDetached(confirmDelete(a)); });
    menu.exec(m_tree->viewport()->mapToGlobal(at));
}

void ChartOfAccountsPage::openLedger(const Account& account)
{
    runDetached(m_container.read(routerProvider)
                    ->push(QStringLiteral("/accounts/%1/ledger").arg(account.id)));
}

void ChartOfAccountsPage::openEdit(const Account& account)
{
    // The account travels with the route as its extra value. Its id is passed as well, so the same
    // row is selected again after the form closes, saved or not.
    runDetached(pushForm(QStringLiteral("/accounts/%1/edit").arg(account.id),
                         QVariant::fromValue(account), account.id));
}

void ChartOfAccountsPage::openAddChild(const Account& account)
{
    // The account sent along is the parent. No id is passed, as the child does not exist yet;
    // pushForm() finds it afterwards.
    runDetached(pushForm(QStringLiteral("/accounts/%1/new-child").arg(account.id),
                         QVariant::fromValue(account), std::nullopt));
}

void ChartOfAccountsPage::openAddRoot()
{
    runDetached(pushForm(routes::kLedgerAccountNew, QVariant(), std::nullopt));
}

// Parameters are taken by value because the coroutine outlives the callers' temporaries. An empty
// `edited` means the form creates an account.
QCoro::Task<> ChartOfAccountsPage::pushForm(QString location, QVariant extra,
                                            std::optional<qint64> edited)
{
    try {
        // Must be read before the push, or a new account could not be told from the old ones. With
        // {1, 2, 5} before and {1, 2, 5, 9} after, 9 is selected; a form closed without saving
        // adds no id, and the selection stays.
        const std::set<qint64> before = shownIds();
        co_await guarded(this, m_container.read(routerProvider)->push(location, extra));
        // The form saved before it closed, and the chart has reloaded since: a new account is
        // the one it did not hold before.
        std::optional<qint64> saved = edited;
        if (!saved)
            for (const qint64 id : shownIds())
                if (!before.contains(id)) {
                    saved = id;
                    break;
                }
        if (saved)
            select(*saved);
    } catch (...) {
        // The page went meanwhile: nothing to select.
    }
}

// Takes the account by value: the selection can move or the chart can reload while the dialog is
// open, and the account named in the question must be the one deleted.
QCoro::Task<> ChartOfAccountsPage::confirmDelete(Account account)
{
    try {
        const bool sure = co_await guarded(
            this,
            confirmDestructive(this, {.key = QStringLiteral("account-delete-dialog"),
                                      .title = QStringLiteral("حذف حساب"),
                                      .message = QStringLiteral("آیا از حذف «") + account.name +
                                                 QStringLiteral("» مطمئن هستید؟"),
                                      .yesText = QStringLiteral("حذف"),
                                      .yesKey = kDeleteConfirmKey,
                                      .noKey = kDeleteCancelKey,
                                      .danger = true}));
        if (!sure)
            co_return;
        QString failure;
        // The inner block catches only the chart's own refusals, which have a message to show.
        // Everything else goes on to the outer block and its general text.
        try {
            co_await guarded(this, chart().deleteAccount(account.id));
        } catch (const ChartOfAccountsException& refused) {
            failure = refused.message();
        }
        if (!failure.isEmpty())
            showAccountingSnack(this, failure);
    } catch (...) {
        showAccountingSnack(this, genericFallbackText());
    }
}

} // namespace orvane
