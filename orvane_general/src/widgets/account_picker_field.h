#pragma once

// The form field through which forms choose an account from a picker of their own: it looks
// like a text field with a drop-down arrow, shows the chosen account in two lines, opens the
// caller's picker on a click and shows the error its validator gives when the form validates.
// The caller keeps the value: the field hands a newly chosen one to the change callback and
// shows it.

#include "platform/async/guarded.h"
#include "platform/ui/detached.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane {

// What the field shows for a chosen value: a title over a subtitle, each one line cut with an
// ellipsis, after an optional round avatar with an icon.
struct AccountPickerFieldValue
{
    QString title;
    QString subtitle;
    std::optional<QString> avatarIcon;
};

class AccountPickerFieldBase : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kBoxObjectName = QStringLiteral("account-picker-box");
    static inline const QString kLabelObjectName = QStringLiteral("account-picker-label");
    static inline const QString kTitleObjectName = QStringLiteral("account-picker-title");
    static inline const QString kSubtitleObjectName = QStringLiteral("account-picker-subtitle");
    static inline const QString kPlaceholderObjectName =
        QStringLiteral("account-picker-placeholder");
    static inline const QString kHelperObjectName = QStringLiteral("account-picker-helper");
    static inline const QString kErrorObjectName = QStringLiteral("account-picker-error");

    explicit AccountPickerFieldBase(QString label, QWidget* parent = nullptr);

    void setHelperText(std::optional<QString> helper);
    void setPlaceholder(std::optional<QString> placeholder);
    std::optional<QString> errorText() const { return m_error; }
    // The label rests inside the box: no value and no placeholder.
    bool labelRestsInside() const;
    // A locked field shows its value in the disabled style and does not open; what the field
    // adds under it stays usable.
    void setFieldEnabled(bool enabled);
    bool isFieldEnabled() const { return m_fieldEnabled && isEnabled(); }
    // Re-validate after every choice, as a form that validates while the user works does.
    void setValidateOnChange(bool on) { m_validateOnChange = on; }

    // Runs the validator on the value and shows its answer; true when there is no error.
    virtual bool validate() = 0;

signals:
    // A value was chosen in the picker.
    void userChanged();

protected:
    // What the box shows; nothing for the empty field.
    void showValue(std::optional<AccountPickerFieldValue> shown);
    void showError(std::optional<QString> error);
    // The box was clicked while enabled.
    virtual void open() = 0;

    bool m_validateOnChange = false;

private:
    bool m_fieldEnabled = true;
    void render();

    QString m_label;
    std::optional<QString> m_helper;
    std::optional<QString> m_placeholder;
    std::optional<QString> m_error;
    std::optional<AccountPickerFieldValue> m_shown;
    QLabel* m_caption = nullptr;
    QPushButton* m_box = nullptr;
    QLabel* m_avatar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_placeholderLabel = nullptr;
    QLabel* m_arrow = nullptr;
    QLabel* m_helperLabel = nullptr;
    QLabel* m_errorLabel = nullptr;
};

template<typename T> class AccountPickerField : public AccountPickerFieldBase
{
public:
    // What the field shows for a value; nothing shows it as the empty field.
    using Builder = std::function<std::optional<AccountPickerFieldValue>(const T&)>;
    // Shows the picker; nothing when the user cancelled.
    using Opener = std::function<QCoro::Task<std::optional<T>>()>;
    using Changed = std::function<void(const T&)>;
    using Validator = std::function<std::optional<QString>(const std::optional<T>&)>;

    AccountPickerField(QString label, Builder builder, Opener opener, Changed changed,
                       QWidget* parent = nullptr)
        : AccountPickerFieldBase(std::move(label), parent), m_opener(std::move(opener)),
          m_builder(std::move(builder)), m_changed(std::move(changed))
    {
    }

    void setValue(std::optional<T> value)
    {
        m_value = std::move(value);
        showValue(m_value ? m_builder(*m_value) : std::nullopt);
    }
    const std::optional<T>& value() const { return m_value; }
    void setValidator(Validator validator) { m_validator = std::move(validator); }

    bool validate() override
    {
        std::optional<QString> error = m_validator ? m_validator(m_value) : std::nullopt;
        const bool ok = !error;
        showError(std::move(error));
        return ok;
    }

protected:
    void open() override { runDetached(choose()); }

    Opener m_opener;
    Builder m_builder;
    Changed m_changed;

private:
    QCoro::Task<> choose()
    {
        try {
            std::optional<T> chosen = co_await guarded(this, m_opener());
            if (!chosen)
                co_return;
            if (m_changed)
                m_changed(*chosen);
            setValue(std::move(chosen));
            emit userChanged();
            if (m_validateOnChange)
                validate();
        } catch (...) {
            // A picker that failed to open leaves the field as it was.
        }
    }

    Validator m_validator;
    std::optional<T> m_value;
};

} // namespace orvane
