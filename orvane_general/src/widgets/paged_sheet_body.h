#pragma once

// The body of a sheet that lists one record's history a page at a time: a title, a spinner
// while page 1 loads, its error as a button that loads again, an empty text, the cards, and
// after them a "show more" button, a spinner while that page comes, or the failed page's
// message as a button that asks for it again. It draws a paged list controller's state; the
// sheet supplies the cards and the two loads.

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <variant>

class QLabel;
class QVBoxLayout;

namespace orvane {

class ListStates;
class PagedListFooter;

struct PagedSheetKeys
{
    QString list; // the scroll area, when the sheet names it
    QString title;
    QString loading;
    QString empty;
    QString retry;
    QString more;
};

class PagedSheetBody : public QWidget
{
    Q_OBJECT

public:
    PagedSheetBody(PagedSheetKeys keys, const QString& title, QString emptyText,
                   QWidget* parent = nullptr);

    // `reload` asks for page 1 again (the retry of a failed first page); `loadMore` for the
    // next page, `retry` after a failed one.
    void setLoads(std::function<QCoro::Task<>()> reload,
                  std::function<QCoro::Task<>(bool retry)> loadMore);

    // Draws a state of loading, error ({message}) and loaded ({items, hasMore, loadMoreFailed,
    // loadMoreError}) faces; `card(record)` makes the card of a record not drawn yet.
    template<typename State, typename Card> void show(const State& state, Card card)
    {
        std::visit(
            [&](const auto& face) {
                if constexpr (requires { face.items; }) {
                    showRows(
                        face.items.size(), face.hasMore, face.loadMoreFailed, face.loadMoreError,
                        [&](std::size_t index) -> QWidget* { return card(face.items[index]); });
                } else if constexpr (requires { face.message; }) {
                    showError(face.message);
                } else {
                    showLoading();
                }
            },
            state);
    }

    // Drops every card, so that the next show() draws them all again (a new currency unit).
    void clearCards();

    // Page 1, or a further page asked for, is on its way.
    bool isLoading() const;

private:
    void showLoading();
    void showError(const QString& message);
    void showRows(std::size_t count, bool hasMore, bool loadMoreFailed, const QString& failure,
                  const std::function<QWidget*(std::size_t)>& card);
    QCoro::Task<> reload();
    QCoro::Task<> loadMore(bool retry);

    PagedSheetKeys m_keys;
    QString m_emptyText;
    std::function<QCoro::Task<>()> m_reload;
    std::function<QCoro::Task<>(bool)> m_loadMore;
    ListStates* m_states = nullptr;
    QVBoxLayout* m_cards = nullptr;
    PagedListFooter* m_footer = nullptr;
    std::size_t m_shown = 0;
    bool m_loadingFirst = true;
    bool m_loadingMore = false;
};

} // namespace orvane
