#pragma once

// What a screen shows when loading failed: the error icon in a circle, the screen's message and
// a retry button.

#include <QScrollArea>

#include <functional>

class QLabel;
class QPushButton;

namespace orvane {

class ErrorStateView : public QScrollArea
{
    Q_OBJECT

public:
    static inline const QString kIconObjectName = QStringLiteral("error-state-icon");
    static inline const QString kMessageObjectName = QStringLiteral("error-state-message");
    static inline const QString kRetryObjectName = QStringLiteral("error-state-retry");
    static inline const QString kRetryLabel = QStringLiteral("تلاش مجدد");

    ErrorStateView(QString message, std::function<void()> onRetry, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;

private:
    void refreshStyle();

    std::function<void()> m_onRetry;
    QWidget* m_icon = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_retry = nullptr;
};

} // namespace orvane
