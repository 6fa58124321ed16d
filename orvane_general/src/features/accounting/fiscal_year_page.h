/*
 * Declares a page that keeps no copy of the fiscal years: it holds a subscription and redraws from
 * the provider's state. render chooses the view and fill rebuilds the cards, while edit and close
 * run as coroutines started by the card's buttons.
 */
#pragma once

// "/accounts/fiscal-year": the current fiscal year with its boundaries, the ways to move them or
// close the year, and the years closed before.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace orvane {

class LoadStates;
// A forward declaration is enough even for edit and close, which take the year by value; the full
// type is needed only where they are defined or called.
struct FiscalYear;
struct FiscalYearLoaded;

class FiscalYearPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("سال مالی");
    static inline const QString kPageKey = QStringLiteral("fiscal-year-page");
    static inline const QString kLoadingKey = QStringLiteral("fiscal-year-loading");
    static inline const QString kCurrentCardKey = QStringLiteral("fiscal-year-current-card");
    static inline const QString kCurrentStartKey = QStringLiteral("fiscal-year-current-start");
    static inline const QString kCurrentEndKey = QStringLiteral("fiscal-year-current-end");
    static inline const QString kEditKey = QStringLiteral("fiscal-year-edit-button");
    static inline const QString kCloseKey = QStringLiteral("fiscal-year-close-button");
    static inline const QString kHistoryKey = QStringLiteral("fiscal-year-history-list");
    static inline const QString kHistoryEmptyKey = QStringLiteral("fiscal-year-history-empty");
    static inline const QString kOpenChipText = QStringLiteral("باز");

    explicit FiscalYearPage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void render();
    void fill(const FiscalYearLoaded& loaded);
    QWidget* currentYearCard(const FiscalYear& year);
    QWidget* history(const FiscalYearLoaded& loaded);
    QCoro::Task<> edit(FiscalYear year);
    QCoro::Task<> close(FiscalYear year);

    // Held by reference and read on every redraw, so the container must outlive the page.
    ProviderContainer& m_container;
    Subscription m_state;
    LoadStates* m_views = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace orvane
