#pragma once

// The party picker: the business's active parties, searched by name or telephone as the user
// types, narrowed by scope chips and paged while the user scrolls, with a quick add of a new
// party by name. A dialog on expanded windows, a bottom sheet otherwise.

#include "parties/party_picker_controller.h"
#include "platform/providers/providers.h"
#include "platform/ui/modal.h"
#include "widgets/kit/dialog_parts.h"
#include "widgets/kit/picker_sheet.h"
#include "widgets/kit/record_key.h"
#include "widgets/paged_list_view.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class CatalogChip;

class PartyPickerSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("انتخاب طرف حساب");
    static inline const QString kQuickAddKey = QStringLiteral("party-picker-quick-add");
    static inline const QString kSearchKey = QStringLiteral("party-picker-search-field");
    static inline const QString kScopesKey = QStringLiteral("party-picker-scopes");
    static inline const QString kListKey = QStringLiteral("party-picker-list");
    static inline const QString kLoadingKey = QStringLiteral("party-picker-loading");
    static inline const QString kFooterKey = QStringLiteral("party-picker-footer");
    static inline const QString kSearchLabel = QStringLiteral("جستجوی طرف حساب (نام یا تلفن)");

    PartyPickerSheet(ProviderContainer& container, bool suppliers, bool inDialog,
                     ModalCloser<Party> closer, QWidget* parent = nullptr);

    // Beside a row's name and telephone (the picker's title and subtitle roles), for tests and
    // screen readers: the balance with its colour (none without a balance).
    static constexpr int kBalanceTextRole = kPickerFirstFreeRole;
    static constexpr int kBalanceColorRole = kPickerFirstFreeRole + 1;

    static QString scopeKey(PartyScope scope);
    // The row's key; its balance's key is among the row's part keys.
    static constexpr RecordKey itemKey{"party-picker-item-%1"};
    static constexpr RecordKey balanceKey{"party-balance-%1"};

    PartyPickerController& controller() { return *m_controller; }
    // The parties listed, in order.
    std::vector<qint64> shownIds() const;
    PagedListView* list() const { return m_picker->list(); }

protected:
    // Down in the search field moves into the list; Enter there takes the first party shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    QWidget* emptyView();
    QCoro::Task<> quickAdd();

    ProviderContainer& m_container;
    bool m_suppliers;
    ModalCloser<Party> m_closer;
    PartyPickerController* m_controller = nullptr;

    QLineEdit* m_search = nullptr;
    std::map<PartyScope, CatalogChip*> m_chips;
    // Made after the search field and the chips, which come before it in the keyboard's order.
    std::optional<PickerSheetList<Party>> m_picker;
};

class PartyPickerQuickAddDialog : public ResultDialog<Party>
{
    Q_OBJECT

public:
    static inline const QString kNameKey = QStringLiteral("party-quick-add-name-field");
    static inline const QString kPhoneKey = QStringLiteral("party-quick-add-phone-field");
    static inline const QString kTypeKey = QStringLiteral("party-quick-add-type-field");
    static inline const QString kSubmitKey = QStringLiteral("party-quick-add-submit");
    static inline const QString kCancelKey = QStringLiteral("party-quick-add-cancel");
    static inline const QString kNameErrorKey = QStringLiteral("party-quick-add-name-error");
    static inline const QString kErrorKey = QStringLiteral("party-quick-add-error");
    static inline const QString kNameRequired = QStringLiteral("نام الزامی است.");
    static constexpr int kWidth = 420;

    // What the dialog opens with: the name typed so far, and whether it adds a supplier.
    struct Start
    {
        QString name;
        bool suppliers = false;
    };

    PartyPickerQuickAddDialog(ProviderContainer& container, const Start& start,
                              ModalCloser<Party> closer, QWidget* parent = nullptr);

private:
    void submit();

    bool m_suppliers;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QLineEdit* m_phone = nullptr;
    QComboBox* m_type = nullptr;
};

// The chosen or created party, or nothing when the picker is closed without a choice.
QCoro::Task<std::optional<Party>>
showPartyPickerSheet(QWidget* anchor, ProviderContainer& container, bool suppliers = false);

// The quick add on its own: the created party, or nothing when it is cancelled.
QCoro::Task<std::optional<Party>> showPartyQuickAddDialog(QWidget* anchor,
                                                          ProviderContainer& container,
                                                          QString initialName, bool suppliers);

} // namespace orvane
