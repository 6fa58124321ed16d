/*
 * Turns asynchronous repository calls into blocking ones and uses them to set up three purchase
 * invoices, each with its attachments card in a different state. The constructor lists the
 * purchases, uploads two files to the first, then reads each invoice and stacks the cards in a
 * scroll area. The first card is remembered, since settle() watches its controller and
 * openAddSheet() goes on from there. The helper settled() also serves other scenes that need an
 * answer before they can go on.
 */
#pragma once

// The attachments card of purchase invoices of the demo supermarket: one holding a photo and a
// PDF, one opened with nothing attached yet, and one only offering to attach; then the add sheet.

#include "features/purchases/invoice_attachments_card.h"
#include "invoicing/invoice_repository.h"
#include "invoicing/invoicing_providers.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/stand_in_scene.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>

#include <functional>
#include <vector>

namespace orvane::screenshots {

// Stores the task's value and then raises the flag. An exception is swallowed and leaves the value
// empty, but the flag is still raised, so whoever waits on it is not held up by a failure.
template<typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::optional<T>* out, bool* done)
{
    try {
        *out = co_await std::move(task);
    } catch (...) {
    }
    *done = true;
}

// Starts the task detached and keeps waiting for its flag, so a constructor can use the answer
// directly. An empty result means there is no value, for instance because the task threw; callers
// have to check it. If T is itself optional, the outer level tells failure from an answer of
// nothing.
template<typename T> std::optional<T> settled(QCoro::Task<T> task)
{
    std::optional<T> out;
    bool done = false;
    runDetached(settleInto(std::move(task), &out, &done));
    settleUntil([&] { return done; }, 8000);
    return out;
}

class InvoiceAttachmentsScene final : public StandInScene
{
public:
    InvoiceAttachmentsScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        InvoiceRepository& invoices = *container().read(invoiceRepositoryProvider);
        InvoiceListQuery query;
        query.type = InvoiceType::purchase;
        const std::optional<InvoicePage> purchases = settled(invoices.listInvoices(query));
        // The loop below indexes entries 0 to 2, so fewer than three purchases leave the scene
        // without cards.
        if (!purchases || purchases->data.size() < 3)
            return;
        // The first invoice gets both files before any invoice is read for its card, so the one
        // read in the loop comes after the uploads.
        const qint64 withFiles = purchases->data[0].id;
        settled(invoices.uploadAttachment(withFiles, receiptPhoto(),
                                          QStringLiteral("رسید فروشنده.jpg")));
        // Only a PDF header and end marker: enough to carry the type, with no page inside.
        settled(invoices.uploadAttachment(withFiles, QByteArray("%PDF-1.4\n%%EOF"),
                                          QStringLiteral("فاکتور کاغذی پخش البرز.pdf")));

        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(24);
        // All three cards may be edited. What sets them apart is the uploaded files at index 0,
        // the expanded card at index 1 and neither of these at index 2.
        for (const auto& [index, canEdit] :
             std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}}) {
            const std::optional<Invoice> invoice =
                settled(invoices.getInvoice(purchases->data[index].id));
            if (!invoice)
                continue;
            auto* card = new InvoiceAttachmentsCard(container(), *invoice, canEdit, {});
            if (index == 1)
                card->controller().expand();
            if (index == 0)
                m_card = card;
            column->addWidget(card);
        }
        column->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(body);
        layout()->addWidget(scroll);
    }

    static InvoiceAttachmentsScene& of(QWidget* scene)
    {
        return *static_cast<InvoiceAttachmentsScene*>(scene);
    }

    // Two files are uploaded, yet the wait is for exactly one entry in the card's byte cache.
    // Without a first card the condition cannot hold and only the limit ends the wait. The second
    // wait has a condition that is never true, so it just lets time pass.
    void settle()
    {
        wait([this] { return m_card && m_card->controller().state().bytesCache.size() == 1; });
        wait([] { return false; }, 200);
    }

    void openAddSheet()
    {
        settle();
        click(InvoiceAttachmentsCard::kAddKey);
        coverWithSheet();
    }

private:
    static QByteArray receiptPhoto()
    {
        QImage image(1200, 1600, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient paper(0, 0, 1200, 1600);
        paper.setColorAt(0, QColor(0xf4, 0xee, 0xe0));
        paper.setColorAt(1, QColor(0xd9, 0xcf, 0xb8));
        painter.fillRect(image.rect(), paper);
        painter.setPen(QPen(QColor(0x5a, 0x50, 0x40), 10));
        for (int y = 200; y < 1500; y += 110)
            painter.drawLine(150, y, y % 220 ? 1050 : 800, y);
        // Painting is ended before the image is encoded, so that the saved picture holds all of
        // it.
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpeg", 85);
        return bytes;
    }

    // Owned by the scroll area's widget tree; null until the first invoice's card is built.
    InvoiceAttachmentsCard* m_card = nullptr;
};

struct InvoiceAttachmentsSceneEntry
{
    QString name;
    std::function<void(QWidget*)> prepare;
};

inline std::vector<InvoiceAttachmentsSceneEntry> invoiceAttachmentsScenes()
{
    return {
        {QStringLiteral("invoice-attachments"),
         [](QWidget* scene) { InvoiceAttachmentsScene::of(scene).settle(); }},
        {QStringLiteral("invoice-attachments-add-sheet"),
         [](QWidget* scene) { InvoiceAttachmentsScene::of(scene).openAddSheet(); }},
    };
}

} // namespace orvane::screenshots
