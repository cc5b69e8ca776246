/*
 * Keeps lists of recently used texts in a settings file and shows them in a menu, a string list or
 * a combo box. AddEntry and RemoveEntry take the history out of the menu and Lines, change the
 * list and fill both again; loading and SetMaxItems change the list alone. The checked menu entry
 * outlives a rebuild through Current. The combo box copies its list into the drop-down with
 * UpdateItems and uses finishing_ and textBeforePick_ to tell a user's pick from an entry Qt
 * activates by itself.
 */
#include "common/widgets/history_list.h"

#include "common/widgets/byte_text.h"

#include "platform/application.h"
#include "platform/profile_file.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QWheelEvent>

#include <exception>
#include <stdexcept>

namespace common {
namespace {

// The group index the menu entries of a history carry; radio entries form one group.
constexpr int kHistoryGroup = 99;

std::string IniKey(int i) {
    return "History" + std::to_string(i);
}

// File and section names are the system's bytes.
std::string ToBytes(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

bool SameText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString HistoryMenuCaption(int index, const QString& entry) {
    // Both values go into one arg call, so a "%1" inside an entry is not taken for a place marker.
    // Index 9 gives "&A name" and index 15 "&10 name"; MenuClick reads this number back.
    return QStringLiteral("&%1 %2").arg(QString::number(index + 1, 16).toUpper(), entry);
}

THistoryList::THistoryList(THistoryVariant variant)
    : variant_(variant), context_(std::make_unique<QObject>()) {}

THistoryList::~THistoryList() = default;

int THistoryList::IndexOfText(const QString& text) const {
    for (int i = 0; i < size(); ++i)
        if (SameText(at(i), text)) return i;
    return -1;
}

// Missing or empty values are skipped, so gaps in the numbering close up: with only History0 and
// History2 set, the list gets two entries. Menu and Lines stay as they are.
void THistoryList::LoadFromIni(const QString& fileName, const QString& section,
                               platform::ProfileLinks links) {
    clear();
    const platform::ProfileFile ini(ToBytes(fileName), links);
    const std::string sect = ToBytes(section);
    for (int i = 0; i < maxItems_; ++i) {
        const std::string raw = ini.ReadString(sect, IniKey(i), "");
        QString value = TextOfBytes(raw);
        if (!ShownAsIs(raw)) bytes_.insert(value, raw);
        if (variant_.blankAsQuestionMark && value == QLatin1String("?"))
            value = QStringLiteral(" ");
        if (!value.isEmpty()) append(value);
    }
}

void THistoryList::SaveToIni(const QString& fileName, const QString& section, bool erase,
                             platform::ProfileLinks links) {
    platform::ProfileFile ini(ToBytes(fileName), links);
    platform::ProfileUpdate update(ini);
    SaveToIni(ini, section, erase);
    update.Commit();
}

// Opens an update of its own, which lies inside the caller's when there is one; an exception on
// the way leaves before Commit. With `erase` the section is emptied first, so keys numbered above
// the new list do not survive.
void THistoryList::SaveToIni(platform::ProfileFile& ini, const QString& section, bool erase) {
    platform::ProfileUpdate update(ini);
    const std::string sect = ToBytes(section);
    if (erase) ini.EraseSection(sect);
    for (int i = 0; i < size(); ++i) {
        if (variant_.blankAsQuestionMark && at(i) == QLatin1String(" ")) (*this)[i] = "?";
        ini.WriteString(sect, IniKey(i), Bytes(at(i)));
    }
    update.Commit();
}

std::string THistoryList::Bytes(const QString& entry) const {
    const auto raw = bytes_.constFind(entry);
    return raw != bytes_.cend() ? *raw : BytesOfText(entry);
}

// A text that shows its bytes as they are needs no record, and an older record must go or Bytes
// would still return it. Records match by exact spelling, unlike the entries.
void THistoryList::SetBytes(const QString& entry, const std::string& bytes) {
    if (ShownAsIs(bytes))
        bytes_.remove(entry);
    else
        bytes_.insert(entry, bytes);
}

// An entry that differs only in case gives way to the new spelling, which goes to the front. With
// maxItems_ 3, adding "B" to a, b, c gives B, a, c; adding "d" instead drops c.
void THistoryList::AddEntry(const QString& text) {
    if (text.isEmpty()) return;
    const int found = IndexOfText(text);
    ClearMenu();
    if (found >= 0) removeAt(found);
    prepend(text);
    if (size() > maxItems_) removeLast();
    FillMenu();
    ClearLines();
    FillLines();
}

void THistoryList::RemoveEntry(const QString& text) {
    const int found = IndexOfText(text);
    ClearMenu();
    if (found >= 0) removeAt(found);
    FillMenu();
    ClearLines();
    FillLines();
}

// Actions already in the menu count as fixed, so the program's own entries must be there before
// this call. The old history goes first, or setting the same menu again would count it as fixed.
void THistoryList::SetMenu(QMenu* menu) {
    if (menu_) ClearMenu();
    menu_ = menu;
    menuFixed_ = menu ? static_cast<int>(menu->actions().size()) : 0;
    FillMenu();
}

void THistoryList::SetMaxItems(int n) {
    if (n < 1 || n > 100) return;
    maxItems_ = n;
    while (size() > maxItems_) removeLast();
}

// Removes from the end down to the fixed actions, separator included, and notes the text of a
// checked entry in Current so that FillMenu can check it again.
void THistoryList::ClearMenu() {
    if (!menu_) return;
    Current.clear();
    while (menu_->actions().size() > menuFixed_) {
        QAction* last = menu_->actions().last();
        if (last->isChecked()) Current = last->data().toString();
        menu_->removeAction(last);
        // The entry may be the one whose click is being handled right now.
        last->deleteLater();
    }
    delete group_;
    group_ = nullptr;
}

void THistoryList::FillMenu() {
    if (!menu_) return;
    if (menuFixed_ > 0) menu_->addSeparator();
    const bool radio = RadioItems && variant_.checksMenuItems;
    if (radio) {
        group_ = new QActionGroup(menu_);
        group_->setObjectName(QStringLiteral("HistoryGroup%1").arg(kHistoryGroup));
        group_->setExclusive(true);
    }
    for (int i = 0; i < size(); ++i) {
        QAction* item = menu_->addAction(HistoryMenuCaption(i, at(i)));
        item->setData(at(i));
        item->setEnabled(true);
        if (radio) {
            item->setCheckable(true);
            group_->addAction(item);
            item->setChecked(SameText(at(i), Current));
        }
        QObject::connect(item, &QAction::triggered, context_.get(),
                         platform::Guarded([this, item] { MenuClick(item); }));
    }
}

void THistoryList::ClearLines() {
    if (!Lines) return;
    while (Lines->size() > LinesFixed) Lines->removeLast();
}

void THistoryList::FillLines() {
    if (!Lines) return;
    for (const QString& entry : std::as_const(*this)) Lines->append(entry);
}

void THistoryList::MenuClick(QAction* sender) {
    if (!OnSelect) return;
    if (variant_.checksMenuItems) {
        sender->setCheckable(true);
        sender->setChecked(true);
    }
    // The number between "&" and the first blank picks the entry: "&A name" gives 10 and reports
    // at(9). A caption without a blank gives an empty number and throws; a number above size()
    // throws with its zero-based index.
    const QString caption = sender->text();
    const qsizetype blank = caption.indexOf(QLatin1Char(' '));
    const QString number = blank < 1 ? QString() : caption.mid(1, blank - 1);
    bool ok = false;
    const int n = number.toInt(&ok, 16);
    if (!ok)
        throw std::invalid_argument("'" + number.toStdString() +
                                    "' ist kein gültiger ganzzahliger Wert");
    if (n <= 0) return;
    if (n > size())
        throw std::out_of_range("Listenindex überschreitet das Maximum (" + std::to_string(n - 1) +
                                ")");
    OnSelect(menu_, at(n - 1));
}

THistoryCombo::THistoryCombo(QWidget* parent, THistoryVariant variant)
    : QComboBox(parent),
      AutoUpdate(variant.autoUpdate),
      EraseSection(variant.eraseSection),
      list_(std::make_unique<THistoryList>(variant)) {
    // Has to come first: before it there is no line edit for setCompleter and the textEdited
    // connection to act on.
    setEditable(true);
    // The list holds the history and nothing else: Enter must not add the text, and the
    // field must not complete what the user types into an older entry.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &THistoryCombo::Change);
    // An editable combo box also activates the entry that matches its text when editing
    // finishes (the focus leaves, Enter): that is no choice of the user's and must not
    // reset what depends on the field.
    connect(this, &QComboBox::activated, this, &THistoryCombo::Activated);
}

void THistoryCombo::Activated(int index) {
    // Picking the text that was already there is no change. The snapshot is taken before Qt
    // handles the popup, key or wheel, since afterwards the field holds the new text.
    if (finishing_ || itemText(index) == textBeforePick_) return;
    emit Change();
}

void THistoryCombo::showPopup() {
    textBeforePick_ = currentText();
    QComboBox::showPopup();
}

void THistoryCombo::keyPressEvent(QKeyEvent* event) {
    textBeforePick_ = currentText();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QScopedValueRollback finishing(finishing_, finishing_ || enter);
    QComboBox::keyPressEvent(event);
}

void THistoryCombo::wheelEvent(QWheelEvent* event) {
    textBeforePick_ = currentText();
    QComboBox::wheelEvent(event);
}

THistoryCombo::~THistoryCombo() {
    if (IniFileName.isEmpty() || IniSection.isEmpty()) return;
    try {
        list_->SaveToIni(IniFileName, IniSection, EraseSection, IniLinks);
    } catch (const std::exception& error) {
        // At the end of the program there is no one left to tell; the history is lost.
        qWarning("%s", error.what());
    }
}

void THistoryCombo::SaveInto(platform::ProfileFile& ini) {
    if (IniFileName.isEmpty() || IniSection.isEmpty()) return;
    const QString section = IniSection;
    // Cleared before the write, so the destructor finds no file name and writes nothing even when
    // this save throws.
    IniFileName.clear();
    list_->SaveToIni(ini, section, EraseSection);
}

void THistoryCombo::AddEntry(const QString& text) {
    list_->AddEntry(text);
    UpdateItems();
}

void THistoryCombo::UpdateItems() {
    const QString text = currentText();
    // Refilling changes the current index and text, which must not be signalled. addItems on an
    // empty box selects the first entry, so the index goes back to -1 and the typed text is put
    // back last.
    const QSignalBlocker blocker(this);
    clear();
    addItems(*list_);
    setCurrentIndex(-1);
    setEditText(text);
}

void THistoryCombo::SetIniFile(const QString& fileName, const QString& section) {
    IniFileName = fileName;
    IniSection = section;
    Loaded();
}

void THistoryCombo::Loaded() {
    if (IniFileName.isEmpty() || IniSection.isEmpty()) return;
    list_->LoadFromIni(IniFileName, IniSection, IniLinks);
    UpdateItems();
}

void THistoryCombo::focusOutEvent(QFocusEvent* event) {
    {
        const QScopedValueRollback finishing(finishing_, true);
        QComboBox::focusOutEvent(event);
    }
    // Opening the drop-down list or switching to another window does not leave the field.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // Exit goes out before the text is read, so a text its handler puts into the field is the one
    // that enters the history.
    emit Exit();
    if (AutoUpdate) {
        list_->AddEntry(currentText());
        UpdateItems();
    }
}

}  // namespace common
