#pragma once

// The letterhead page's loads and writes: the profile read once, saved with one PATCH, and the
// logo uploaded or removed on its own; nothing resumes after the controller is gone.

#include "invoicing/invoice_attachments_controller.h"
#include "invoicing/models/invoice_profile.h"
#include "platform/providers/providers.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace orvane {

class InvoiceProfileRepository;

struct InvoiceProfilePageState
{
    bool loading = true;
    std::optional<QString> loadError;
    bool saving = false;
    bool logoBusy = false;
    // Whether the server holds a logo, and its bytes as fetched for the preview.
    bool hasLogo = false;
    std::optional<QByteArray> logoBytes;
};

// A picked logo made ready to send: only PNG, JPEG and WebP names; the image must decode, one
// larger than `maxSide` is scaled to fit, and what is left must be within the server's limit.
PreparedAttachment prepareLogo(QByteArray bytes, QString fileName);

class InvoiceProfileController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kSavedText = QStringLiteral("سربرگ و تنظیمات چاپ ذخیره شد.");
    static inline const QString kNotAnImageText =
        QStringLiteral("لوگو باید تصویر PNG، JPG یا WebP باشد.");
    static inline const QString kTooLargeText =
        QStringLiteral("حجم لوگو نباید از ۲ مگابایت بیشتر باشد.");
    static inline const QString kUnexpectedText =
        QStringLiteral("خطای غیرمنتظره، دوباره تلاش کنید.");
    static constexpr qsizetype kMaxLogoBytes = 2 * 1024 * 1024;
    // Plenty for a logo printed a few centimetres wide.
    static constexpr int kMaxLogoSide = 1024;

    InvoiceProfileController(ProviderContainer& container,
                             std::shared_ptr<InvoiceProfileRepository> repository,
                             QObject* parent = nullptr);

    const InvoiceProfilePageState& state() const { return m_state; }

    // The profile, and its logo when it has one; also the retry after a failed load.
    QCoro::Task<> load();
    // Sends the draft; nothing while a save runs. The fields take the stored profile.
    QCoro::Task<> save(InvoiceProfile draft);
    // Nothing while a logo operation runs. The preview always shows the server's copy.
    QCoro::Task<> uploadLogo(QByteArray bytes, QString fileName);
    QCoro::Task<> removeLogo();

signals:
    void stateChanged();
    // A profile read or stored: the page fills its fields from it.
    void profileApplied(const InvoiceProfile& profile);
    // A snack bar's text: a save done, or why a write failed.
    void message(const QString& text);

private:
    void changed() { emit stateChanged(); }
    // One logo upload or removal at a time: false while one runs, else busy from here on.
    bool startLogoChange();
    // Not busy any more, and a failure said in a message.
    void endLogoChange(std::optional<QString> failure);

    ProviderContainer& m_container;
    std::shared_ptr<InvoiceProfileRepository> m_repository;
    InvoiceProfilePageState m_state;
    // Counts logo operations begun: a save whose answer was read while one ran, or after one
    // began, carries a logo state that is not the latest.
    quint64 m_logoOperations = 0;
};

InvoiceProfileController* makeInvoiceProfileController(ProviderContainer& container,
                                                       QObject* parent);

} // namespace orvane
