#pragma once

// The sheet that follows a remote card payment: a spinner or the outcome's icon, the phase's
// title and hint, the amount, the flow's message, the reference number once finished, and the one
// button the phase allows. It does not own the flow; it starts it once, when first shown.

#include "platform/time/clock.h"
#include "pos_remote/pos_remote_flow.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane {

class ProgressSpinner;

class PosRemoteSheet : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("pos-remote-sheet");
    static inline const QString kTitleKey = QStringLiteral("pos-remote-title");
    static inline const QString kMessageKey = QStringLiteral("pos-remote-message");
    static inline const QString kCancelKey = QStringLiteral("pos-remote-cancel");
    static inline const QString kHideKey = QStringLiteral("pos-remote-hide");
    static inline const QString kCloseKey = QStringLiteral("pos-remote-close");
    // Not keyed by the flow's screens, named here for finding them.
    static inline const QString kAmountKey = QStringLiteral("pos-remote-amount");
    static inline const QString kHintKey = QStringLiteral("pos-remote-hint");
    static inline const QString kVerifyKey = QStringLiteral("pos-remote-verify");
    static inline const QString kRefKey = QStringLiteral("pos-remote-ref");

    static inline const QString kVerifyQueuedText = QStringLiteral(
        "تأیید نهایی بانک با برگشتن اینترنت کارت‌خوان انجام می‌شود.");
    static constexpr std::chrono::milliseconds kPaidCloseDelay{2'000};

    static QString titleOf(PosFlowPhase phase);
    static std::optional<QString> hintOf(PosFlowPhase phase);
    // "شماره‌ی پیگیری: " and the number, kept left to right inside the sentence.
    static QString referenceLine(const QString& refNum);

    // `close` ends the sheet with its result: true only when paid.
    PosRemoteSheet(PosRemoteFlow& flow, Clock& clock, std::function<void(bool)> close,
                   QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void applyColours();

    // The flow outlives the sheet's use of it, but not necessarily the widget.
    QPointer<PosRemoteFlow> m_flow;
    Clock& m_clock;
    std::function<void(bool)> m_close;
    bool m_started = false;
    bool m_closing = false;
    std::optional<PosFlowPhase> m_shownPhase;
    TimerHandle m_closeTimer;

    ProgressSpinner* m_spinner = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_verify = nullptr;
    QLabel* m_ref = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_hide = nullptr;
    QPushButton* m_closeButton = nullptr;
};

} // namespace orvane
