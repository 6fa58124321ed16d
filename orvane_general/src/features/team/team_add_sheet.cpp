/*
 * Asks for a team member's mobile number, role, name and first password, and closes with the
 * member once it is saved. The sheet holds the widgets, while a TeamAddController it creates
 * carries out the save and keeps the saving and error state. save() checks the input and passes it
 * on; the controller's changed signal leads to render(), and its saved signal closes the sheet
 * with the result.
 */
#include "features/team/team_add_sheet.h"

#include "team/team_providers.h"
#include "widgets/form_parts.h"
#include "widgets/home_card_parts.h"
#include "widgets/kit/busy_button.h"
#include "widgets/orvane_drop_down.h"
#include "widgets/text_input_filter.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

// Accepts ASCII, Persian (U+06F0 to U+06F9) and Arabic (U+0660 to U+0669) digits, so the number
// can be typed with any of these keyboards: '۵' is U+06F5 and passes, '+' does not. It only tests;
// the digits aren't converted here.
bool anyDigit(QChar ch)
{
    const char16_t unit = ch.unicode();
    return (unit >= u'0' && unit <= u'9') || (unit >= 0x06F0 && unit <= 0x06F9) ||
           (unit >= 0x0660 && unit <= 0x0669);
}

QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* label = homeText(text, TextRole::bodySmall, mutedColor(), false, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The controller is a child of the sheet and goes with it. `roles` has been moved from by the time
// the body runs, so the code below must use m_roles.
TeamAddSheet::TeamAddSheet(ProviderContainer& container, qint64 business,
                           std::vector<AssignableRole> roles, ModalCloser<TeamMember> closer,
                           QWidget* parent)
    : DialogFrame(container, parent), m_closer(std::move(closer)),
      m_form(new TeamAddController(container.read(teamRepositoryProvider), business, this)),
      m_roles(std::move(roles))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(8);
    column->addWidget(homeText(kTitle, TextRole::titleLarge, theme.scheme.onSurface, true, this));
    column->addSpacing(8);

    const QString mobileLabel = QStringLiteral("شماره موبایل");
    column->addWidget(fieldCaption(mobileLabel, this));
    m_mobile = leftToRightField(kMobileKey, this);
    m_mobile->setAccessibleName(mobileLabel);
    m_mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    installInputFilters(m_mobile, {allowCharacters(&anyDigit)});
    column->addWidget(m_mobile);
    // The mobile number has its own error line, written by save(); render() writes the general
    // one, so neither clears the other.
    m_mobileError = errorLine(this, Qt::AlignLeading);
    m_mobileError->setObjectName(kMobileErrorKey);
    column->addWidget(m_mobileError);
    column->addWidget(explanation(
        QStringLiteral(
            "اگر این شماره قبلاً در اوروان ثبت‌نام کرده باشد، فقط به "
            "کسب‌وکار شما اضافه می‌شود."),
        this));

    column->addSpacing(4);
    column->addWidget(fieldCaption(QStringLiteral("نقش"), this));
    m_role = new OrvaneDropDown(this);
    m_role->setObjectName(kRoleKey);
    m_role->setAccessibleName(QStringLiteral("نقش"));
    // The label is what the user sees; the value travels as the item's data, and save() reads it
    // back from there.
    for (const AssignableRole& role : m_roles)
        m_role->addItem(role.label, role.value);
    column->addWidget(m_role);

    column->addSpacing(4);
    const QString nameLabel = QStringLiteral("نام (فقط برای کاربر جدید)");
    column->addWidget(fieldCaption(nameLabel, this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(kNameKey);
    m_name->setAccessibleName(nameLabel);
    column->addWidget(m_name);

    column->addSpacing(4);
    const QString passwordLabel = QStringLiteral("رمز اولیه (فقط برای کاربر جدید)");
    column->addWidget(fieldCaption(passwordLabel, this));
    m_password = leftToRightField(kPasswordKey, this);
    m_password->setAccessibleName(passwordLabel);
    makePasswordField(m_password);
    column->addWidget(m_password);
    column->addWidget(explanation(
        QStringLiteral(
            "حداقل ۸ کاراکتر؛ همکار می‌تواند بعداً عوضش کند."),
        this));

    addErrorLine(column, kErrorKey);

    auto* actions = new QHBoxLayout;
    m_confirm = new BusyButton(QStringLiteral("افزودن"), kSaveKey, this);
    m_confirm->setDefault(true);
    actions->addWidget(m_confirm);
    actions->addStretch(1);
    column->addSpacing(8);
    column->addLayout(actions);

    connect(m_confirm, &QPushButton::clicked, this, [this] { save(); });
    // Enter in any of the three fields does the same as the button.
    for (QLineEdit* field : {m_mobile, m_name, m_password})
        connect(field, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(m_form, &TeamAddController::changed, this, [this] { render(); });
    connect(m_form, &TeamAddController::saved, this,
            [this](const TeamMember& member) { m_closer.close(member); });
    // Sets the first state, before the controller has reported any change.
    render();
}

// The builder holds the container by pointer, so the container must outlive the sheet. The roles
// are copied out of the builder into the sheet it makes.
QCoro::Task<std::optional<TeamMember>> TeamAddSheet::open(QWidget* anchor,
                                                          ProviderContainer& container,
                                                          qint64 business,
                                                          std::vector<AssignableRole> roles)
{
    ProviderContainer* scope = &container;
    ModalBuilder<TeamMember> build = [scope, business,
                                      roles = std::move(roles)](ModalCloser<TeamMember> closer) {
        return static_cast<QWidget*>(new TeamAddSheet(*scope, business, roles, std::move(closer)));
    };
    co_return co_await showSheet<TeamMember>(anchor, std::move(build),
                                             SheetOptions{.heightFactor = std::nullopt});
}

void TeamAddSheet::save()
{
    // The button and the Enter key both lead here, so a second press during a save has to stop at
    // this point.
    if (m_form->isSaving())
        return;
    const bool validMobile = TeamAddController::validMobile(m_mobile->text()).has_value();
    // Written on valid input too, with an empty text, so an earlier complaint goes away.
    setErrorText(m_mobileError, validMobile ? QString() : TeamAddController::kBadMobileText);
    // Without a role the server lists, there is nothing valid to send.
    if (!validMobile || m_role->currentIndex() < 0)
        return;
    // Name and password go on as typed, even when empty, since their labels ask for them only for
    // a new user. The outcome comes back through the controller's signals, not from this call.
    m_form->save(m_mobile->text(), m_name->text(), m_password->text(),
                 m_role->currentData().toString());
}

// Copies the controller's state to the widgets. A missing error becomes an empty text, which
// clears the message of an earlier attempt.
void TeamAddSheet::render()
{
    m_busy = m_form->isSaving();
    showBusy(!m_roles.empty());
    setErrorText(m_error, m_form->error().value_or(QString()));
}

void TeamAddSheet::changeEvent(QEvent* event)
{
    // Both error lines are painted again when the palette changes, so they follow a switch of
    // theme while the sheet is open.
    if (event->type() == QEvent::PaletteChange) {
        paintErrorLine(m_error);
        paintErrorLine(m_mobileError);
    }
    QWidget::changeEvent(event);
}

} // namespace orvane
