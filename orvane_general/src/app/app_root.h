#pragma once

// The root of the application: owns the root provider scope for the whole run and fills the
// main window with whatever the router shows.

#include "widgets/theme_application.h"

#include <QWidget>

#include <memory>

class QApplication;
class QVBoxLayout;

namespace orvane {

class AppState;
class MoneyFormatterScope;
class TerminalTextScale;

class AppRoot : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("اوروان");

    AppRoot(std::unique_ptr<ProviderContainer> container, QApplication& app,
            QWidget* parent = nullptr);
    ~AppRoot() override;

    ProviderContainer& container() { return *m_container; }

    // Shows `content` (the router's current screen) in place of the previous one, which is
    // deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    AppState& state() { return *m_state; }
    // The money formatter every screen below the root takes its amounts from.
    MoneyFormatterScope& moneyFormatterScope() { return *m_moneyScope; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<ThemeBinding> m_theme;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    AppState* m_state = nullptr;
    MoneyFormatterScope* m_moneyScope = nullptr;
    TerminalTextScale* m_textScale = nullptr;
    Subscription m_moneyFormatter;
};

} // namespace orvane
