/*
 * Shows the user's account on a stack of three faces: loading, load error and the account itself.
 * showAccount picks the face, once during construction and then whenever accountProvider reports a
 * change. The name is saved in place by saveName, while the mobile number and the password are
 * changed in sheets run by openSheet. A sheet that finishes with a text invalidates
 * accountProvider, as the retry button does, and the new account comes back through showAccount.
 * The name field is filled from the first account only, so a reload does not overwrite what is
 * being typed.
 */
#include "features/account/account_view.h"

#include "account/account_name.h"
#include "account/account_providers.h"
#include "auth/auth_exception.h"
#include "features/account/code_sending.h"
#include "features/account/mobile_change_sheet.h"
#include "features/account/password_sheet.h"
#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/form_parts.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/detail_page.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/failure_message.h"
#include "widgets/kit/form_controls.h"
#include "widgets/kit/plain_label.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvane {
namespace {

using namespace std::chrono_literals;

const QString kLoadFailedText = QStringLiteral("خطا در دریافت اطلاعات حساب.");
const QString kNameRequiredText = QStringLiteral("وارد کردن نام الزامی است.");

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

QPushButton* outlinedButton(const QString& text, const QString& key, QWidget* parent)
{
    return keyedButton(text, key, QStringLiteral("outlined"), parent);
}

// A sheet's content, scrolling when the window is shorter than it. It asks for its content's
// whole height, so the sheet is sized to it and grows with it.
class SheetScroller final : public QScrollArea
{
public:
    explicit SheetScroller(QWidget* content)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(content);
        // QScrollArea already filters the events of the widget it is given; the viewport, the
        // content's parent, has to be added by hand.
        viewport()->installEventFilter(this);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Content that wraps gets taller as it gets narrower, so it is asked for its height at
        // this width; other content has one preferred height.
        const QWidget* content = widget();
        return content->hasHeightForWidth() ? content->heightForWidth(width)
                                            : content->sizeHint().height();
    }
    // Replaces the scroll area's own hint, which Qt caps at a size based on the font. Content that
    // prefers a width of 400 and needs 620 there gives {400, 620}.
    QSize sizeHint() const override
    {
        const int width = widget()->sizeHint().width();
        return {width, heightForWidth(width)};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The content changed its height: the sheet follows.
        if (event->type() == QEvent::LayoutRequest &&
            (watched == widget() || watched == viewport()))
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

AccountView::AccountView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = bareColumn(this);
    m_faces.stack = new QStackedWidget(this);
    layout->addWidget(m_faces.stack);
    // The faces are built before the subscription below, because showAccount writes to their
    // labels and fields. They have no parent until the stack takes them over.
    m_faces.loading = buildLoading();
    m_faces.error = buildError();
    m_content = buildAccount();
    m_faces.stack->addWidget(m_faces.loading);
    m_faces.stack->addWidget(m_faces.error);
    m_faces.stack->addWidget(m_content);

    m_subscription = m_container.listen(
        accountProvider,
        [this](const auto&, const AsyncValue<UserAccount>& next) { showAccount(next); });
    // The subscription brings later changes; the state that already exists has to be read once, or
    // no face would be chosen for it.
    showAccount(m_container.read(accountProvider));
    onPaletteChange(this, [this] { paintErrorLine(m_name.error); });
}

QWidget* AccountView::buildLoading()
{
    QWidget* page = spinnerFace();
    page->setObjectName(kLoadingKey);
    return page;
}

QWidget* AccountView::buildError()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch(1);
    m_faces.errorMessage = plainLabel(QString(), TextRole::bodyLarge, Ink::normal, page);
    m_faces.errorMessage->setObjectName(kLoadErrorKey);
    m_faces.errorMessage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_faces.errorMessage);
    auto* retry = outlinedButton(QStringLiteral("تلاش دوباره"), kRetryKey, page);
    // The button changes no face itself: the new load reports through the subscription.
    connect(retry, &QPushButton::clicked, this,
            [this] { m_container.invalidate(accountProvider); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* AccountView::buildAccount()
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(12);

    // The name.
    column->addWidget(accountTitle(QStringLiteral("نام"), body));
    m_name = addCheckedField(column, QStringLiteral("نام و نام خانوادگی"), kNameKey, kNameErrorKey,
                             body);
    // Return stays possible during a save, since only the button is disabled then; saveName turns
    // such a second call away.
    connect(m_name.field, &QLineEdit::returnPressed, this, [this] { runDetached(saveName()); });
    m_saveName = new QPushButton(QStringLiteral("ذخیره‌ی نام"), body);
    m_saveName->setObjectName(kNameSaveKey);
    m_saveName->setCursor(Qt::PointingHandCursor);
    connect(m_saveName, &QPushButton::clicked, this, [this] { runDetached(saveName()); });
    column->addWidget(m_saveName, 0, Qt::AlignLeading);

    column->addSpacing(12);
    column->addWidget(divider(body));
    column->addSpacing(12);

    // The mobile number.
    column->addWidget(accountTitle(QStringLiteral("شماره‌ی موبایل"), body));
    column->addWidget(accountNote(
        QStringLiteral("با همین شماره وارد می‌شوید. برای تغییر، "
                       "کدی به شماره‌ی جدید فرستاده می‌شود."),
        body));
    auto* mobileRow = new QHBoxLayout;
    mobileRow->setSpacing(12);
    m_mobile = new QLabel(body);
    m_mobile->setObjectName(kMobileKey);
    m_mobile->setTextFormat(Qt::PlainText);
    m_mobile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps the number in left-to-right order among the right-to-left texts of the page.
    m_mobile->setLayoutDirection(Qt::LeftToRight);
    m_mobile->setFont(currentOrvaneTheme().font(TextRole::bodyLarge));
    mobileRow->addWidget(m_mobile);
    mobileRow->addStretch(1);
    auto* changeMobile = outlinedButton(QStringLiteral("تغییر شماره"), kChangeMobileKey, body);
    connect(changeMobile, &QPushButton::clicked, this, [this] {
        // Empty until the first account has arrived; the sheet cannot be opened without the
        // current number.
        if (!m_account)
            return;
        ProviderContainer* container = &m_container;
        // The builder outlives this click handler, so it holds its own copy of the number and a
        // pointer to the container, nothing that refers to the handler's locals.
        runDetached(openSheet([container, mobile = m_account->mobile](ModalCloser<QString> closer) {
            return new MobileChangeSheet(*container, mobile, std::move(closer));
        }));
    });
    mobileRow->addWidget(changeMobile);
    column->addLayout(mobileRow);

    column->addSpacing(12);
    column->addWidget(divider(body));
    column->addSpacing(12);

    // The password.
    column->addWidget(accountTitle(QStringLiteral("رمز عبور"), body));
    column->addWidget(
        accountNote(QStringLiteral("برای ورود با رمز عبور. برای تأیید، کدی به "
                                   "شماره‌ی فعلی شما فرستاده می‌شود."),
                    body));
    auto* changePassword =
        outlinedButton(QStringLiteral("تغییر رمز عبور"), kChangePasswordKey, body);
    connect(changePassword, &QPushButton::clicked, this, [this] {
        if (!m_account)
            return;
        ProviderContainer* container = &m_container;
        // The sheet gets the number shown at present, the one the note above says the code is sent
        // to.
        runDetached(openSheet([container, mobile = m_account->mobile](ModalCloser<QString> closer) {
            return new PasswordSheet(*container, mobile, std::move(closer));
        }));
    });
    column->addWidget(changePassword, 0, Qt::AlignLeading);
    column->addStretch(1);

    scroll->setWidget(body);
    return scroll;
}

void AccountView::showAccount(const AsyncValue<UserAccount>& account)
{
    // Tested before the value, so a failed reload shows the error face even if an earlier account
    // is still held.
    if (account.hasError()) {
        m_faces.showError(failureMessage<AuthException>(account.error(), kLoadFailedText));
        return;
    }
    // A reload keeps what is shown until the new account arrives.
    const UserAccount* value = account.valueOrNull();
    if (!value) {
        m_faces.showLoading();
        return;
    }
    m_account = *value;
    // After a number change, for example, the reload brings the stored name again; a half-typed
    // new name stays in the field, while the number below is updated each time.
    if (!m_nameFilled) {
        m_nameFilled = true;
        m_name.field->setText(value->name);
    }
    m_mobile->setText(value->mobile);
    m_faces.show(m_content);
}

void AccountView::renderName()
{
    // With no error set, the empty text is what clears the line.
    m_name.showMarkedError(m_nameError.value_or(QString()));
    m_saveName->setEnabled(!m_saving);
}

// Runs from a click or the Return key. m_saving is set before the first suspension and cleared on
// each way out after it, so two saves never overlap.
QCoro::Task<> AccountView::saveName()
{
    if (m_saving)
        co_return;
    // A name made only of spaces is trimmed to nothing and refused here, without a request.
    const QString name = m_name.field->text().trimmed();
    if (name.isEmpty()) {
        m_nameError = kNameRequiredText;
        renderName();
        co_return;
    }
    // Looked up before the wait; the QPointer turns null if the host is destroyed while the save
    // is running.
    const QPointer<SnackBarHost> snackBars = SnackBarHost::of(this);
    m_saving = true;
    m_nameError.reset();
    renderName();

    std::optional<QString> refused;
    try {
        // An empty result means the name was saved; a text is the reason for the refusal and goes
        // to the error line.
        refused = co_await guarded(this, saveAccountName(m_container, name));
    } catch (...) {
        // Without this reset the button would stay disabled and every later save would return at
        // the top. The exception then goes on to the caller.
        m_saving = false;
        renderName();
        throw;
    }
    if (refused) {
        m_nameError = refused;
    } else if (snackBars) {
        snackBars->show(SnackBar{.text = kNameSavedText, .duration = 4s});
    }
    m_saving = false;
    renderName();
}

// Shared by both sheets. A sheet closes with the text to show in the snack bar, or with nothing
// when it is dismissed.
QCoro::Task<> AccountView::openSheet(ModalBuilder<QString> build)
{
    // The sheet's own widget is wrapped in a SheetScroller when it is built, so neither sheet has
    // to handle a short window itself.
    ModalBuilder<QString> scrolled = [build = std::move(build)](ModalCloser<QString> closer) {
        return static_cast<QWidget*>(new SheetScroller(build(std::move(closer))));
    };
    auto sheet = showSheet<QString>(this, std::move(scrolled));
    const std::optional<QString> done = co_await guarded(this, std::move(sheet));
    // Dismissed: nothing changed.
    if (!done)
        co_return;
    // Reloads the account, so a changed number appears on the page; the old one stays visible
    // until then.
    m_container.invalidate(accountProvider);
    if (SnackBarHost* snackBars = SnackBarHost::of(this))
        snackBars->show(SnackBar{.text = *done});
}

} // namespace orvane
