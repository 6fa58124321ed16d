#pragma once

// The line rows of the invoice form: one bordered row per form line with its quantity, unit
// price, discount, total, landed cost, new sale price and note. Every edit goes to the form
// controller at once; a row shows what the controller holds. Rows are kept and reused by
// position: a text follows its line whenever the line holds a value the text does not read as,
// so a text never shows a value of another line (lines replaced by others of the same number
// included), while a text being typed that reads as the line's value is left alone. On expanded
// windows a row is one line of a grid under a header: the product, quantity, unit price, discount,
// total and the row's buttons in aligned columns, the note and new sale price below them.

#include "formatting/money_format.h"
#include "invoicing/invoice_form_state.h"
#include "invoicing/invoice_totals.h"
#include "invoicing/models/invoice_enums.h"
#include "widgets/kit/form_controls.h"
#include "widgets/row_columns.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class DiscountField;
class InvoiceFormController;
class ItemTypeChip;

// A whole quantity as an integer (2), any other as the shortest decimal that reads back the
// same (1.5); Latin digits.
QString invoiceQuantityText(double quantity);
// The typed quantity: digits of any script, trimmed; 0 when it does not read.
double invoiceQuantityOf(const QString& text);

// What one row shows besides its line.
struct InvoiceLineView
{
    InvoiceLineTotals totals{};
    // The product's lines together pass the returnable maximum.
    bool overReturnable = false;
    std::optional<std::int64_t> landedUnitCost = std::nullopt;

    friend bool operator==(const InvoiceLineView&, const InvoiceLineView&) = default;
};

class InvoiceLineRow : public QFrame
{
    Q_OBJECT

public:
    // "invoice-form-line-<index>" and its parts "invoice-form-line-<index>-<part>".
    static QString key(int index);
    static QString partKey(int index, const char* part);

    static inline const QString kQuantityLabel = QStringLiteral("تعداد");
    static inline const QString kDiscountLabel = QStringLiteral("تخفیف");
    static inline const QString kDiscountOverGrossText = QStringLiteral("بیشتر از مبلغ ردیف");
    static constexpr int kDiscountMinWidth = 240;
    static constexpr int kDiscountMaxWidth = 360;
    static inline const QString kUnitPriceLabel = QStringLiteral("قیمت واحد");
    static inline const QString kInvalidText = QStringLiteral("نامعتبر");
    static inline const QString kOverReturnableText =
        QStringLiteral("بیشتر از مانده‌ی قابل برگشت");
    static constexpr int kQuantityWidth = 120;
    static constexpr int kUnitPriceWidth = 160;
    static constexpr int kNewSalePriceWidth = 260;
    static constexpr int kNoteMaxLength = 500;
    static constexpr int kGridTotalWidth = 170;
    static constexpr int kGridActionsWidth = 112;

    // The grid's columns, their titles the captions the row's fields carry.
    static std::vector<RowColumn> gridColumns();

    InvoiceLineRow(InvoiceFormController& form, InvoiceType type, MoneyFormatter money,
                   QWidget* parent = nullptr);

    // Shows the line at `index`. A fresh line (another line took this place) resets the note
    // and new-sale-price toggles to shown exactly when the line has a value for them.
    void show(int index, const InvoiceFormLine& line, const InvoiceLineView& view, bool fresh);
    // Only the texts follow the line: for a line that did not change since it was shown.
    void followTexts(const InvoiceFormLine& line) { refreshTexts(line, false); }
    // The business's unit changed: the amount fields are written again in it. The figures
    // follow at the next show().
    void setMoney(MoneyFormatter money);
    // One line of the grid (the header above shows the captions), or the bordered card.
    void setGrid(bool grid);
    bool isGrid() const { return m_grid; }

    int index() const { return m_index; }
    QLineEdit* quantityField() const { return m_quantity.field; }
    QLineEdit* unitPriceField() const { return m_unitPrice; }
    DiscountField* discountField() const { return m_discount; }
    // Null until the field is first shown.
    QLineEdit* newSalePriceField() const { return m_newSalePrice; }
    QPlainTextEdit* noteField() const { return m_note; }
    bool isNoteOpen() const { return m_noteOpen; }
    bool isNewSalePriceOpen() const { return m_newSalePriceOpen; }
    // The row's fields in the order Tab visits them: quantity, unit price, discount and its
    // switch, then the new sale price and the note while they show.
    std::vector<QWidget*> focusChain() const;

private:
    void rename(int index);
    // Where the rows below the figures start in the row's column.
    int figuresEnd() const;
    void refreshTexts(const InvoiceFormLine& line, bool fresh);
    void refreshFigures(const InvoiceFormLine& line, const InvoiceLineView& view);
    void refreshToggles(const InvoiceFormLine& line);
    void quantityEdited(const QString& text);
    void quantityLeft();
    void ensureNewSalePriceField();
    void ensureNoteField();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    InvoiceFormController& m_form;
    InvoiceType m_type;
    MoneyFormatter m_money;
    int m_index = -1;
    InvoiceFormLine m_line;
    bool m_noteOpen = false;
    bool m_newSalePriceOpen = false;
    // Which icon each toggle shows; -1 before the first.
    int m_noteIconFilled = -1;
    int m_newSalePriceIconFilled = -1;
    bool m_grid = false;
    QString m_totalAmount;

    QHBoxLayout* m_cardHeader = nullptr;
    QHBoxLayout* m_gridLine = nullptr;
    QWidget* m_actions = nullptr;
    QLabel* m_quantityCaption = nullptr;
    QLabel* m_unitPriceCaption = nullptr;
    QLabel* m_name = nullptr;
    QWidget* m_chipSlot = nullptr;
    ItemTypeChip* m_typeChip = nullptr;
    QLabel* m_sideCostChip = nullptr;
    QToolButton* m_newSalePriceToggle = nullptr;
    QToolButton* m_noteToggle = nullptr;
    QToolButton* m_remove = nullptr;
    QWidget* m_fields = nullptr;
    QWidget* m_quantityBox = nullptr;
    CheckedField<QLineEdit> m_quantity;
    QLabel* m_quantityUnit = nullptr;
    QLabel* m_quantityHelper = nullptr;
    QWidget* m_unitPriceBox = nullptr;
    QLineEdit* m_unitPrice = nullptr;
    QLabel* m_unitPriceUnit = nullptr;
    DiscountField* m_discount = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_landedCost = nullptr;
    QWidget* m_newSalePriceBox = nullptr;
    QLineEdit* m_newSalePrice = nullptr;
    QLabel* m_newSalePriceUnit = nullptr;
    QLabel* m_newSalePriceHelper = nullptr;
    QWidget* m_noteBox = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// The rows of all lines, in order. A row is made when it comes near the scrolled view (or is
// asked for, or its neighbour has the focus): a long invoice opens with the rows of its first
// screen only. Rows are placed by hand, so a change in one row moves only the rows below it, and
// a keystroke brings only the rows whose lines changed in step.
class InvoiceLineRows : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 12;
    static constexpr int kGridSpacing = 6;

    InvoiceLineRows(InvoiceFormController& form, InvoiceType type, MoneyFormatter money,
                    QWidget* parent = nullptr);
    ~InvoiceLineRows() override;

    // Brings the rows in step with the lines: rows are added or dropped at the end, and every
    // made row whose line or figures changed shows them. When the number of lines changed, or a
    // line's product or kind changed at a place, the rows affected count as fresh.
    void sync(const std::vector<InvoiceFormLine>& lines, const std::vector<InvoiceLineView>& views);

    int count() const { return static_cast<int>(m_lines.size()); }
    // The row of the line at `index`, made now when it was not yet; null past the lines.
    InvoiceLineRow* row(int index);
    // Whether the row of the line at `index` is made yet.
    bool isMade(int index) const;
    // Every row, and the rows made later, in the business's new unit.
    void setMoney(MoneyFormatter money);
    // The field the first row's fields follow in the Tab order.
    void setFocusAnchor(QWidget* anchor) { m_focusAnchor = anchor; }
    // Whether the rows are lines of a grid under its header.
    bool isGrid() const { return m_grid; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Grid lines on expanded windows, cards otherwise.
    void refreshGrid();
    InvoiceLineRow* make(std::size_t index);
    // Links a new row's fields after the nearest made row above it (else after the anchor).
    void linkTabOrder(std::size_t index);
    // Makes the rows near the view, measures the made rows and places them.
    void place();
    void schedulePlace();
    int heightOf(std::size_t index) const;
    QRect wanted();
    void focusMoved(QWidget* now);

    InvoiceFormController& m_form;
    InvoiceType m_type;
    MoneyFormatter m_money;
    std::vector<InvoiceFormLine> m_lines;
    std::vector<InvoiceLineView> m_views;
    // Null until made.
    std::vector<InvoiceLineRow*> m_rows;
    // What each made row was last given: its product and kind.
    std::vector<std::pair<qint64, bool>> m_shown;
    // The measured height of each made row at the current width; -1 for the others.
    std::vector<int> m_heights;
    // What a row not yet made is taken to need: the smallest made row.
    int m_estimate = -1;
    int m_total = 0;
    bool m_grid = false;
    RowColumnsHeader* m_header = nullptr;
    // The widest a made row must be.
    int m_minWidth = 0;
    bool m_placeQueued = false;
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_focusAnchor;
};

} // namespace orvane
