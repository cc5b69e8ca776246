/*
 * Edits a list of name and pattern pairs in a table of fixed size, with two edit fields below it.
 * The filter string is split into rows when the dialog opens and put together again only when it
 * is accepted. Rows count from 1, as row 0 is the header; the first EntryCount rows are in use,
 * the rest stay blank, and row_ is the current one, 1 even when the table is empty. Moves by the
 * user pass a gate that also loads the edit fields, while moves by the code go round it and load
 * them only where wanted.
 */
#include "common/widgets/filter_dialog.h"

#include "common/core/filter_list.h"
#include "common/widgets/bit_buttons.h"
#include "platform/application.h"
#include "platform/form_scale.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

#include <functional>
#include <utility>

namespace common {
namespace {

// Rows of the grid past the header; grid row r is row r - 1 of the table widget.
constexpr int kEntryRows = TFilterDialog::kRowCount - 1;

// Lets a row become current or selected only when the dialog allows it, whichever way the
// user tries (click, drag, keys of the grid).
class RowGate : public QItemSelectionModel {
public:
    // `allow` may be asked more than once for a single click, since the current index and the
    // selection are checked separately; it has to bear being repeated.
    RowGate(QAbstractItemModel* model, std::function<bool(int tableRow)> allow)
        : QItemSelectionModel(model), allow_(std::move(allow)) {}

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        // An invalid index stands for no row at all, so there is nothing to ask about and it
        // passes.
        if (index.isValid() && !allow_(index.row())) return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }
    // Sent through the other overload so that the check stands in one place.
    void select(const QModelIndex& index, SelectionFlags command) override {
        select(QItemSelection(index, index), command);
    }
    void select(const QItemSelection& selection, SelectionFlags command) override {
        // One entry stays selected: nothing clears the selection without choosing another.
        if (selection.isEmpty() && (command & Clear)) return;
        // All or nothing: a single refused row drops the whole request.
        for (const QModelIndex& index : selection.indexes())
            if (!allow_(index.row())) return;
        QItemSelectionModel::select(selection, command);
    }

private:
    std::function<bool(int)> allow_;
};

// The pictures of the speed buttons, drawn so that they look alike in every style: an arrow
// up or down, a cross for deleting, a plus for inserting, two crossing arrows for replacing.
enum class Picture { Up, Down, Delete, Insert, Replace };

QIcon MakePicture(Picture picture, const QColor& color) {
    QIcon icon;
    // The same shape is drawn for both modes, so a disabled button shows it in grey and not in
    // whatever the style would derive.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = mode == QIcon::Normal ? color : QColor(160, 160, 160);
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(ink);
        switch (picture) {
            case Picture::Up:
                p.drawPolygon(QPolygonF({{16, 5}, {27, 17}, {5, 17}}));
                p.drawLine(16, 17, 16, 27);
                break;
            case Picture::Down:
                p.drawPolygon(QPolygonF({{16, 27}, {27, 15}, {5, 15}}));
                p.drawLine(16, 15, 16, 5);
                break;
            case Picture::Delete:
            case Picture::Insert: {
                // Drawn in a colour of their own and thicker, as the signs they are.
                const bool cross = picture == Picture::Delete;
                // These two ignore `color`, but in the disabled mode they turn grey like the
                // others.
                const QColor sign = cross ? QColor(190, 30, 30) : QColor(20, 130, 40);
                p.setPen(QPen(mode == QIcon::Normal ? sign : ink, 5, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(cross ? QLine(8, 8, 24, 24) : QLine(16, 6, 16, 26));
                p.drawLine(cross ? QLine(24, 8, 8, 24) : QLine(6, 16, 26, 16));
                break;
            }
            case Picture::Replace:
                p.drawLine(5, 11, 22, 11);
                p.drawPolygon(QPolygonF({{27, 11}, {20, 5}, {20, 17}}));
                p.drawLine(27, 21, 10, 21);
                p.drawPolygon(QPolygonF({{5, 21}, {12, 15}, {12, 27}}));
                break;
        }
        p.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

}  // namespace

TFilterDialog::TFilterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowTitle(QStringLiteral("Filter Dialog"));
    const platform::FormScale s(platform::kSansSerifBold8, font());
    s.FixClientSize(this, 394, 296);

    FilterListe = new QTableWidget(kEntryRows, 2, this);
    FilterListe->setObjectName(QStringLiteral("FilterListe"));
    FilterListe->setHorizontalHeaderLabels(
        {QStringLiteral("Filtername"), QStringLiteral("Filter")});
    FilterListe->verticalHeader()->hide();
    FilterListe->horizontalHeader()->setDefaultSectionSize(s(160));
    FilterListe->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FilterListe->horizontalHeader()->setSectionsClickable(false);
    FilterListe->horizontalHeader()->setHighlightSections(false);
    FilterListe->horizontalHeader()->setFixedHeight(s(16) + 2);
    FilterListe->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FilterListe->verticalHeader()->setDefaultSectionSize(s(16));
    FilterListe->setShowGrid(true);
    FilterListe->setWordWrap(false);
    FilterListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    FilterListe->setSelectionMode(QAbstractItemView::SingleSelection);
    FilterListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FilterListe->setTabKeyNavigation(false);
    // Every cell gets its item now, because Cell and SetCell use item() without a check for null.
    // The table owns the items.
    for (int r = 0; r < kEntryRows; ++r)
        for (int c = 0; c < 2; ++c) FilterListe->setItem(r, c, new QTableWidgetItem);
    // settingRow_ is tested first: while SetRow runs, any row is let through and the edit fields
    // are not reloaded. Otherwise the question itself fills the fields with the row asked for.
    auto* gate = new RowGate(FilterListe->model(), [this](int tableRow) {
        return settingRow_ || FilterListeSelectCell(FilterListe->currentColumn(), tableRow + 1);
    });
    // The view does not delete a selection model that is replaced, so the old one is fetched
    // before the exchange and deleted after it.
    QItemSelectionModel* old = FilterListe->selectionModel();
    FilterListe->setSelectionModel(gate);
    delete old;
    // Keeps row_ in step when the user moves through the table; the table widget counts from 0,
    // row_ from 1.
    connect(gate, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) row_ = current.row() + 1;
            });
    s.Place(FilterListe, 45, 15, 341, 176);

    auto makeSpeedButton = [&](const char* name, Picture picture, const QString& hint, int top) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(MakePicture(picture, palette().color(QPalette::ButtonText)));
        button->setToolTip(hint);
        // A click leaves the focus in the edit field, so typing can go on after it.
        button->setFocusPolicy(Qt::NoFocus);
        s.Place(button, 5, top, 31, 31);
        // Needs the size that Place has just given the button.
        button->setIconSize(button->size() - QSize(10, 10));
        return button;
    };
    UpBtn = makeSpeedButton("UpBtn", Picture::Up, QString(), 35);
    DownBtn = makeSpeedButton("DownBtn", Picture::Down, QString(), 75);
    DeleteBtn = makeSpeedButton("DeleteBtn", Picture::Delete, QString(), 130);
    InsertBtn = makeSpeedButton("InsertBtn", Picture::Insert, QString(), 170);
    ReplBtn = makeSpeedButton("ReplBtn", Picture::Replace, QString(), 210);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    s.PlaceAt(Label2, 45, 200);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    s.PlaceAt(Label3, 210, 200);

    FilterNameEdit = new QLineEdit(this);
    FilterNameEdit->setObjectName(QStringLiteral("FilterNameEdit"));
    s.Place(FilterNameEdit, 45, 220, 156, 21);
    Label2->setBuddy(FilterNameEdit);
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    s.Place(FilterEdit, 210, 220, 156, 21);
    Label3->setBuddy(FilterEdit);

    // The captions and the default state that the two helpers set are provisional: SetLanguage
    // renames the cancel button, and the lines below take the default away.
    OKBtn = MakeOkButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    s.Place(OKBtn, 204, 255, 77, 27);
    CancelBtn = MakeCancelButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    s.Place(CancelBtn, 288, 255, 98, 27);
    // No default button: Enter works the edit fields and never closes the dialog.
    OKBtn->setDefault(false);
    OKBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);

    connect(UpBtn, &QToolButton::clicked, this, platform::Guarded([this] { UpBtnClick(); }));
    connect(DownBtn, &QToolButton::clicked, this, platform::Guarded([this] { DownBtnClick(); }));
    connect(DeleteBtn, &QToolButton::clicked, this,
            platform::Guarded([this] { DeleteBtnClick(); }));
    connect(InsertBtn, &QToolButton::clicked, this,
            platform::Guarded([this] { InsertBtnClick(); }));
    connect(ReplBtn, &QToolButton::clicked, this, platform::Guarded([this] { ReplBtnClick(); }));
    // The dialog sees the key presses of both fields before they do; eventFilter handles Enter, Up
    // and Down there.
    FilterNameEdit->installEventFilter(this);
    FilterEdit->installEventFilter(this);

    setTabOrder(FilterNameEdit, FilterEdit);
    setTabOrder(FilterEdit, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, FilterListe);
    // Comes after all widgets are made, since it writes to the buttons, the labels and the table
    // header.
    SetLanguage(platform::Language::German);
    SetRow(1);
}

void TFilterDialog::SetLanguage(platform::Language language) {
    language_ = language;
    const bool english = language == platform::Language::English;
    auto t = [english](const char* german, const char* inEnglish) {
        return QString::fromUtf8(english ? inEnglish : german);
    };
    UpBtn->setToolTip(t("Nach oben", "Move up"));
    DownBtn->setToolTip(t("Nach unten", "Move down"));
    DeleteBtn->setToolTip(t("Löschen", "Delete"));
    InsertBtn->setToolTip(t("Einfügen", "Insert"));
    ReplBtn->setToolTip(t("Ersetzen", "Replace"));
    Label2->setText(t("Neuer Filtername:", "New filter name:"));
    // The labels are in no layout, so they do not grow with a longer text on their own.
    Label2->adjustSize();
    Label3->setText(t("Neuer Filter:", "New filter:"));
    Label3->adjustSize();
    CancelBtn->setText(t("Abbrechen", "Cancel"));
    FilterListe->setHorizontalHeaderLabels({t("Filtername", "Filter name"), t("Filter", "Filter")});
}

// Row 0 reads the header; any other row must lie in 1..kEntryRows.
QString TFilterDialog::Cell(int col, int row) const {
    if (row == 0) return FilterListe->horizontalHeaderItem(col)->text();
    return FilterListe->item(row - 1, col)->text();
}

// Has no header case like Cell, so `row` must be at least 1.
void TFilterDialog::SetCell(int col, int row, const QString& text) {
    FilterListe->item(row - 1, col)->setText(text);
}

void TFilterDialog::CopyRow(int from, int to) {
    for (int c = 0; c < 2; ++c) SetCell(c, to, Cell(c, from));
}

void TFilterDialog::ClearRow(int row) {
    for (int c = 0; c < 2; ++c) SetCell(c, row, QString());
}

void TFilterDialog::SwapRows(int a, int b) {
    for (int c = 0; c < 2; ++c) {
        const QString t = Cell(c, a);
        SetCell(c, a, Cell(c, b));
        SetCell(c, b, t);
    }
}

// Writes the texts only. A caller that fills a new row has to raise EntryCount itself.
void TFilterDialog::StoreEdits(int row) {
    SetCell(0, row, FilterNameEdit->text());
    SetCell(1, row, FilterEdit->text());
}

// Overwrites whatever was typed in the two fields and not stored.
void TFilterDialog::ShowRow(int row) {
    FilterNameEdit->setText(Cell(0, row));
    FilterEdit->setText(Cell(1, row));
}

// Moves to `row` without asking whether it is in use and without touching the edit fields. row_ is
// also set by hand because no signal comes when the table is already on that row.
void TFilterDialog::SetRow(int row) {
    settingRow_ = true;
    FilterListe->setCurrentCell(row - 1, 0,
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    settingRow_ = false;
    row_ = row;
}

bool TFilterDialog::SelectRow(int row) {
    // The check has a side effect that is wanted here: when it allows the row, it has already
    // loaded the edit fields. SetRow then moves without asking again.
    if (row < 1 || row > kEntryRows || !FilterListeSelectCell(0, row)) return false;
    SetRow(row);
    return true;
}

// Both the question whether a row may be chosen and the loading of its texts. In an empty table it
// refuses every entry row.
bool TFilterDialog::FilterListeSelectCell(int /*col*/, int row) {
    if (row > EntryCount) return false;
    ShowRow(row);
    return true;
}

QString TFilterDialog::FilterText() const {
    std::vector<FilterEntry> entries;
    // Stops at EntryCount, so the blank rows after the entries never reach the filter string.
    for (int r = 1; r <= EntryCount; ++r)
        entries.push_back({Cell(0, r).toStdString(), Cell(1, r).toStdString()});
    return QString::fromStdString(BuildFilterList(entries));
}

// `filter` is read on entry and written only when the dialog is accepted; after a cancel the
// caller still has the old value.
bool TFilterDialog::Execute(const QString& caption, QString& filter) {
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Filter Dialog") : caption);
    FilterNameEdit->clear();
    FilterEdit->clear();
    const std::vector<FilterEntry> entries = ReadFilterList(filter.toStdString(), kEntryRows);
    // Rows past the list are emptied too, so a shorter list shows nothing of a former one.
    for (int r = 1; r <= kEntryRows; ++r) {
        const bool used = r <= static_cast<int>(entries.size());
        SetCell(0, r, used ? QString::fromStdString(entries[r - 1].name) : QString());
        SetCell(1, r, used ? QString::fromStdString(entries[r - 1].pattern) : QString());
    }
    // Goes through SetRow and ShowRow, not SelectRow, which would judge by EntryCount: that still
    // holds the former list's count and may be 0 for this one. With an empty list row 1 is blank,
    // and so are the fields.
    SetRow(1);
    ShowRow(1);
    EntryCount = static_cast<int>(entries.size());
    FilterListe->scrollToTop();
    FilterNameEdit->setFocus(Qt::OtherFocusReason);
    // Centres on the parent's screen, which with several monitors need not be the primary one.
    if (const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    if (ShowModal() != QDialog::Accepted) return false;
    filter = FilterText();
    return true;
}

void TFilterDialog::UpBtnClick() {
    const int r = row_;
    if (r <= 1 || r > EntryCount) return;
    // With A, B, C and row 3 current, the table becomes A, C, B and row 2 is current, so the entry
    // stays selected and further clicks carry it on.
    SwapRows(r, r - 1);
    SetRow(r - 1);
    ShowRow(r - 1);
}

void TFilterDialog::DownBtnClick() {
    const int r = row_;
    // Holds for the last entry and also for row 1 of an empty table, so no blank row is swapped
    // in.
    if (r >= EntryCount) return;
    SwapRows(r, r + 1);
    SetRow(r + 1);
    ShowRow(r + 1);
}

void TFilterDialog::DeleteBtnClick() {
    if (EntryCount <= 0) return;
    // Closes the gap from the top, so each row is copied before it is overwritten. Deleting row 2
    // of A, B, C copies C to row 2 and clears row 3; row 2 stays current. Deleting row 3 copies
    // nothing, and the selection moves up to row 2.
    for (int r = row_; r < EntryCount; ++r) CopyRow(r + 1, r);
    ClearRow(EntryCount);
    --EntryCount;
    // The edit fields keep the deleted entry, so it can be inserted elsewhere.
    if (row_ > EntryCount && row_ > 1) SetRow(row_ - 1);
}

void TFilterDialog::InsertBtnClick() {
    // A full table has no row left to push the last entry into.
    if (EntryCount >= kEntryRows) return;
    // Runs from the last entry upwards, since the other direction would copy one entry over all
    // that follow. With A, B and row 2 current, B moves to row 3 and the new texts take row 2. In
    // an empty table nothing moves and row 1 is filled.
    for (int r = EntryCount; r >= row_; --r) CopyRow(r, r + 1);
    StoreEdits(row_);
    ++EntryCount;
}

void TFilterDialog::ReplBtnClick() {
    StoreEdits(row_);
}

// Returns whether the key is used up. Up and Down count as used at the ends of the list as well,
// where they do nothing.
bool TFilterDialog::FilterNameEditKeyDown(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            FilterEdit->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Down:
            // SelectRow also loads the entry reached into the edit fields, so the list can be
            // browsed without leaving this one.
            if (row_ < EntryCount) SelectRow(row_ + 1);
            return true;
        case Qt::Key_Up:
            if (row_ > 1) SelectRow(row_ - 1);
            return true;
        default:
            return false;
    }
}

bool TFilterDialog::FilterEditKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // Enter overwrites the current entry as long as others follow it, or when the table is full.
    // On the last entry it appends instead, so replacing that one takes the replace button.
    if (row_ < EntryCount || EntryCount >= kEntryRows) {
        StoreEdits(row_);
    } else {
        // The last entry (or row 1 of an empty table) is selected: the texts become a new
        // entry after the last one.
        ++EntryCount;
        StoreEdits(EntryCount);
        // The new entry becomes the current and last one, so the next Enter appends again and a
        // list can be typed in one go.
        SetRow(EntryCount);
        FilterListe->scrollToItem(FilterListe->item(EntryCount - 1, 0));
    }
    // Back to the name field, ready for the next pair.
    FilterNameEdit->setFocus(Qt::TabFocusReason);
    return true;
}

bool TFilterDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested before the cast below, which is valid for key events only.
    if (event->type() == QEvent::KeyPress && (watched == FilterNameEdit || watched == FilterEdit)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // No exception may pass through Qt's event delivery, so it is reported here and the key
        // counts as used.
        try {
            // The Enter key is used up here, so it reaches neither the field nor the dialog.
            if (watched == FilterNameEdit ? FilterNameEditKeyDown(key) : FilterEditKeyDown(key))
                return true;
        } catch (const std::exception& error) {
            platform::SuiteApplication::ReportError(error);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace common
