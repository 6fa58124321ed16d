#pragma once

// What a paged picker sheet (parties, products) is made of around its own rows: the title row,
// and the list with its three faces over the pages of the picker's controller, paged as the user
// scrolls, with the search field's keys into it.

#include "widgets/error_state_view.h"
#include "widgets/list_states.h"
#include "widgets/paged_list_footer.h"
#include "widgets/paged_list_view.h"
#include "widgets/picker_sheet_parts.h"

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace orvane {

// How long typing rests before a picker searches, and how close to the list's end the next page
// is asked for.
inline constexpr std::chrono::milliseconds kPickerSearchPause{400};
inline constexpr int kPickerLoadMoreDistance = 200;

// A picker row's texts, for tests and screen readers: its title and subtitle; a picker's own
// roles come after them.
inline constexpr int kPickerTitleRole = PagedListView::kFirstFreeRole;
inline constexpr int kPickerSubtitleRole = PagedListView::kFirstFreeRole + 1;
inline constexpr int kPickerFirstFreeRole = PagedListView::kFirstFreeRole + 2;

// The sheet's title at the start of a row added to `column`; the caller adds its buttons after it.
// A dialog leaves room above the title, a bottom sheet has its handle there.
QHBoxLayout* addPickerSheetTitle(QVBoxLayout* column, const QString& title, bool inDialog,
                                 int endMargin, QWidget* parent);

template<typename Item> class PickerSheetList
{
public:
    struct Keys
    {
        QString list, loading, footer;
        QString error = {}, empty = {};
    };

    // `name` is the list's accessible name; `loadMore(retry)` asks the controller for the next
    // page. The faces are made here, so they follow what the sheet made before them in the
    // keyboard's order.
    PickerSheetList(QWidget* parent, const Keys& keys, const QString& name, int loadMoreDistance,
                    std::function<QString(const Item&)> key,
                    typename PagedRowsModel<Item>::Data data,
                    std::function<void(bool retry)> loadMore)
    {
        m_states = new ListStates(keys.loading, parent, keys.error, keys.empty);
        // Only the rows in view are painted, however long the list grows.
        m_list = new PagedListView(m_states);
        m_list->setObjectName(keys.list);
        m_list->setAccessibleName(name);
        m_rows = new PagedRowsModel<Item>(std::move(key), std::move(data), m_list);
        m_list->setModel(m_rows);
        m_footer = pagePickerList(*m_list, keys.footer, loadMoreDistance, std::move(loadMore));
        m_states->setList(m_list);
    }

    ListStates* states() const { return m_states; }
    PagedListView* list() const { return m_list; }
    PagedRowsModel<Item>& rows() const { return *m_rows; }

    // `take` hears the row chosen with the pointer or Enter, while `context` lives.
    void onChosen(QObject* context, std::function<void(const Item&)> take)
    {
        QObject::connect(m_list, &PagedListView::rowChosen, context,
                         [rows = m_rows, take = std::move(take)](const QModelIndex& index) {
                             take(rows->item(index.row()));
                         });
    }

    // A key typed in the search field, as pickerSearchKey: Enter hands the first row to `take`.
    bool searchKey(int key, const std::function<void(const Item&)>& take)
    {
        return pickerSearchKey(key, *m_states, *m_list, [&] { take(m_rows->item(0)); });
    }

    // Shows the controller's `state`: its loading, its failure with a retry through `reload`, the
    // view `makeEmpty` builds while there are no rows, or the rows. The empty view is built again
    // only when `emptyFor` (what it says) changes, so typing does not rebuild it on every answer.
    template<typename State>
    void show(const State& state, const std::function<void()>& reload, const QString& emptyFor,
              const std::function<QWidget*()>& makeEmpty)
    {
        if (state.loading) {
            m_states->showLoading();
            return;
        }
        if (state.error) {
            m_emptyFor.clear();
            m_states->showError(new ErrorStateView(*state.error, reload));
            return;
        }
        if (state.items.empty()) {
            m_rows->setItems({});
            if (m_emptyFor != emptyFor || !m_states->showsEmpty()) {
                m_emptyFor = emptyFor;
                m_states->setEmptyView(makeEmpty());
            }
            m_states->showEmpty();
            return;
        }
        m_emptyFor.clear();
        showPickerRows(*m_states, *m_list, *m_rows, *m_footer, state.items, state.hasMore,
                       state.loadMoreFailed);
    }

    // Every row painted again, for what the rows show beside their records.
    void refresh()
    {
        if (const int count = m_rows->rowCount(); count > 0)
            emit m_rows->dataChanged(m_rows->index(0), m_rows->index(count - 1));
    }

    std::vector<qint64> shownIds() const { return shownRowIds(*m_rows); }

private:
    ListStates* m_states = nullptr;
    PagedListView* m_list = nullptr;
    PagedRowsModel<Item>* m_rows = nullptr;
    PagedListFooter* m_footer = nullptr;
    QString m_emptyFor;
};

} // namespace orvane
