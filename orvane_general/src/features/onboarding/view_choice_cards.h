#pragma once

// The two app views side by side in a column, business first, each a card with its icon, label
// and description; the current one is marked.

#include "preferences/models/app_view.h"
#include "widgets/soft_card.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace orvane {

class ViewChoiceCard : public SoftCard
{
    Q_OBJECT

public:
    ViewChoiceCard(AppView view, QWidget* parent = nullptr);

    AppView view() const { return m_view; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppView m_view;
    bool m_current = false;
    QLabel* m_icon = nullptr;
    QLabel* m_mark = nullptr;
};

class ViewChoiceCards : public QWidget
{
    Q_OBJECT

public:
    static QString cardKey(AppView view) { return QStringLiteral("view-choice-") + toWire(view); }

    // Tapping a card reports its view, also the current one.
    ViewChoiceCards(AppView current, std::function<void(AppView)> changed,
                    QWidget* parent = nullptr);

    void setCurrent(AppView view);
    AppView current() const { return m_current; }

private:
    AppView m_current;
    ViewChoiceCard* m_business = nullptr;
    ViewChoiceCard* m_accounting = nullptr;
};

} // namespace orvane
