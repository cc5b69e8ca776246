/*
 * Lets the user pick a directory by drive, by a tree-like list, by buttons or from a field with
 * earlier choices. These ways meet in SetDirectory, which changes the current directory of the
 * whole process, keeps the resulting path in directory_ and brings the list, the drive box and the
 * field in line with it. Execute sets the starting directory, runs the dialog and, unless it was
 * accepted, puts the former current directory back. The event filter adds a second way into the
 * handlers: keys in the field hold back its changes, and focus leaving the field or a closing
 * button acts as well.
 */
#include "common/widgets/verz_dialog.h"

#include "common/core/win_desktop.h"
#include "common/core/win_sub.h"
#include "common/widgets/bit_buttons.h"
#include "common/widgets/messages.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/form_scale.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace common {
namespace {

// Data kept with each list entry: the full path to go to on a double click, and the depth that
// IndentDelegate turns into an indent.
constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;

// The directory list indents each entry by its depth, as a tree of the path read downwards.
class IndentDelegate : public QStyledItemDelegate {
public:
    IndentDelegate(int indent, int itemHeight, QObject* parent)
        : QStyledItemDelegate(parent), indent_(indent), itemHeight_(itemHeight) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted = option;
        // Moves just the left edge, so the right edge stays in line with the other rows. At level
        // 3 with an indent of 10, icon and text start 30 pixels further in.
        shifted.rect.setLeft(option.rect.left() + index.data(kLevelRole).toInt() * indent_);
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(kLevelRole).toInt() * indent_;
        // itemHeight_ is a lower limit: a font that needs more room still gets it.
        size.setHeight(std::max(itemHeight_, size.height()));
        return size;
    }

private:
    int indent_;
    int itemHeight_;
};

bool IsFocusLeaving(const QEvent* event) {
    // The type is tested first because the cast below is valid for focus events alone.
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // A popup or another window taking the focus does not leave the control.
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

// Changes the current directory of the process, which relative names everywhere depend on. An
// empty name counts as a failure and changes nothing.
bool ChangeDir(const QString& dir) {
    return !dir.isEmpty() && QDir::setCurrent(dir);
}

// Pseudo file systems and the system's own mounts are no place for the user's files.
bool IsUserVolume(const QStorageInfo& volume) {
    if (!volume.isValid() || !volume.isReady()) return false;
    const QString root = volume.rootPath();
    // The added slash confines the match to whole path parts: "/dev/shm" is left out, while
    // "/devel" is not.
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot/efi"})
        if (root == QLatin1String(system) || root.startsWith(QLatin1String(system) + '/'))
            return false;
    static const QStringList pseudo = {"proc",    "sysfs",       "devtmpfs",  "devpts",   "cgroup",
                                       "cgroup2", "securityfs",  "pstore",    "bpf",      "tracefs",
                                       "debugfs", "mqueue",      "hugetlbfs", "configfs", "fusectl",
                                       "autofs",  "binfmt_misc", "efivarfs",  "squashfs"};
    return !pseudo.contains(QString::fromLatin1(volume.fileSystemType()));
}

}  // namespace

TVerzDialog::TVerzDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Dialog"));
    // Positions and sizes below are design units that the scale turns into pixels for the font in
    // use, so new controls should be placed through it too.
    const platform::FormScale s(platform::kSansSerifBold8, font());
    s.FixClientSize(this, 282, 285);

    Bevel1 = new QFrame(this);

    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    // A thin line in the palette's frame colour; the sunken bevels of the style are too faint.
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A plain frame is drawn in the WindowText colour, so that role is changed, on this widget's
    // own palette.
    QPalette bevel = Bevel1->palette();
    bevel.setColor(QPalette::WindowText, bevel.color(QPalette::Dark));
    Bevel1->setPalette(bevel);
    s.Place(Bevel1, 5, 4, 271, 237);

    Label1 = new QLabel(QStringLiteral("Laufwerk:"), this);

    Label1->setObjectName(QStringLiteral("Label1"));
    s.PlaceAt(Label1, 16, 12);
    // This label stays hidden. It holds the shortened path that DisplayText returns, and its font
    // is the one SetDirectory measures that path with.
    Verzname = new QLabel(this);
    Verzname->setObjectName(QStringLiteral("Verzname"));
    s.PlaceAt(Verzname, 84, 12);
    Verzname->hide();

    DriveComboBox = new QComboBox(this);

    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    s.Place(DriveComboBox, 15, 29, 251, 19);
    Label1->setBuddy(DriveComboBox);

    DirectoryListBox = new QListWidget(this);

    DirectoryListBox->setObjectName(QStringLiteral("DirectoryListBox"));
    s.Place(DirectoryListBox, 15, 55, 251, 118);
    // The view does not take ownership of a delegate; the list box as its parent deletes it.
    DirectoryListBox->setItemDelegate(new IndentDelegate(s(10), s(16), DirectoryListBox));
    DirectoryListBox->setUniformItemSizes(true);

    VerzLabel = new QLabel(QStringLiteral("Verzeichnis:"), this);

    VerzLabel->setObjectName(QStringLiteral("VerzLabel"));
    s.PlaceAt(VerzLabel, 16, 192);

    auto makeSpeedButton = [&](QStyle::StandardPixmap icon, const QString& hint, int left) {
        auto* button = new QToolButton(this);
        button->setIcon(style()->standardIcon(icon));
        button->setAutoRaise(true);
        button->setToolTip(hint);
        // Without this, a click on one of these buttons would take the focus from the field or
        // from a closing button, and eventFilter would run SelectedDirExit or even close the
        // dialog.
        button->setFocusPolicy(Qt::NoFocus);
        s.Place(button, left, 182, 21, 21);
        button->setIconSize(button->size() - QSize(4, 4));
        return button;
    };
    HomeBtn = makeSpeedButton(QStyle::SP_DirHomeIcon, QStringLiteral("Standard"), 195);
    HomeBtn->setObjectName(QStringLiteral("HomeBtn"));
    UpBtn = makeSpeedButton(QStyle::SP_FileDialogToParent, QStringLiteral("Übergeordneter Ordner"),
                            220);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    NewBtn = makeSpeedButton(QStyle::SP_FileDialogNewFolder,
                             QStringLiteral("Neuen Ordner erstellen"), 245);
    NewBtn->setObjectName(QStringLiteral("NewBtn"));

    SelectedDir = new QComboBox(this);

    SelectedDir->setObjectName(QStringLiteral("SelectedDir"));
    SelectedDir->setEditable(true);
    // The list holds earlier choices, so Enter in the field must not add to it; within this dialog
    // OKBtnClick does the adding.
    SelectedDir->setInsertPolicy(QComboBox::NoInsert);
    SelectedDir->setCompleter(nullptr);
    s.Place(SelectedDir, 15, 210, 251, 21);
    VerzLabel->setBuddy(SelectedDir);

    OKBtn = MakeOkButton(this);

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    s.Place(OKBtn, 105, 250, 66, 27);
    CancelBtn = MakeCancelButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    s.Place(CancelBtn, 180, 250, 96, 27);
    // Closing goes through the handlers, which also run when the focus leaves the buttons.
    OKBtn->disconnect(this);
    // Both disconnects have to come before the connects below, as they would remove those as well.
    CancelBtn->disconnect(this);

    // activated is sent for the user's choice and not for setCurrentIndex, so ShowDrive can set
    // the box without starting a change of directory. The same holds for SelectedDir, and
    // textEdited likewise ignores text set by the program.
    connect(DriveComboBox, &QComboBox::activated, this,
            platform::Guarded([this] { DriveComboBoxChange(); }));
    // The path is taken out as a string of its own before the call, since SetDirectory refills the
    // list and thereby deletes the item.
    connect(DirectoryListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { SetDirectory(item->data(kPathRole).toString()); });
    connect(UpBtn, &QToolButton::clicked, this, platform::Guarded([this] { UpBtnClick(); }));
    connect(NewBtn, &QToolButton::clicked, this, platform::Guarded([this] { NewBtnClick(); }));
    connect(HomeBtn, &QToolButton::clicked, this, platform::Guarded([this] { HomeBtnClick(); }));
    connect(SelectedDir, &QComboBox::activated, this,
            platform::Guarded([this] { SelectedDirChange(); }));
    connect(SelectedDir->lineEdit(), &QLineEdit::textEdited, this,
            platform::Guarded([this] { SelectedDirChange(); }));
    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this,
            platform::Guarded([this] { CancelBtnClick(); }));
    // The combo box itself is watched, not its line edit: the edit of an editable QComboBox passes
    // its focus on to the box, which gets the keys first.
    SelectedDir->installEventFilter(this);
    OKBtn->installEventFilter(this);
    CancelBtn->installEventFilter(this);

    setTabOrder(DriveComboBox, DirectoryListBox);
    setTabOrder(DirectoryListBox, SelectedDir);
    setTabOrder(SelectedDir, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    FormCreate();
}

void TVerzDialog::FormCreate() {
    // The list leaves out hidden directories (see FillDirectoryList); the drives are the
    // mounted file systems.
    FillDrives();
}

void TVerzDialog::FillDrives() {
    DriveComboBox->clear();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    // Sorting by mount point puts "/" first and a mount such as "/home" ahead of those below it.
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo& a, const QStorageInfo& b) {
        return a.rootPath() < b.rootPath();
    });
    for (const QStorageInfo& volume : std::as_const(volumes)) {
        if (!IsUserVolume(volume)) continue;
        QString text = volume.rootPath();
        const QString name = volume.displayName();
        if (!name.isEmpty() && name != text) text += QStringLiteral("  [") + name + ']';
        // The mount point is stored as data because the text may have the volume's name added;
        // ShowDrive and DriveComboBoxChange read the data.
        DriveComboBox->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), text,
                               volume.rootPath());
    }
    // "/" is added if the filter dropped it or it was not reported, so that ShowDrive finds a
    // match for every absolute path.
    if (DriveComboBox->findData(QStringLiteral("/")) < 0)
        DriveComboBox->insertItem(0, style()->standardIcon(QStyle::SP_DriveHDIcon),
                                  QStringLiteral("/"), QStringLiteral("/"));
}

void TVerzDialog::ShowDrive() {
    // The file system that holds the directory: the longest mount point in front of it.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < DriveComboBox->count(); ++i) {
        const QString root = DriveComboBox->itemData(i).toString();
        const bool holds =
            root == QLatin1String("/") || directory_ == root || directory_.startsWith(root + '/');
        // With "/" and "/home" in the box, "/home/ute" selects "/home", 5 characters against 1.
        // "/homework" stays with "/", because the test for "/home" asks for a slash after it. Of
        // two equal mount points the first wins.
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    DriveComboBox->setCurrentIndex(best);
}

// Builds the list from directory_, which must be set before. For "/home/ute" it holds "/" at level
// 0, "home" at 1, "ute" at 2, and then the subdirectories of "ute" at level 3.
void TVerzDialog::FillDirectoryList() {
    DirectoryListBox->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [&](const QString& text, const QString& path, int level, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, text, DirectoryListBox);
        item->setData(kPathRole, path);
        item->setData(kLevelRole, level);
        item->setToolTip(path);
        return item;
    };
    // The root stays the current entry if directory_ is "/", since parts is then empty.
    QListWidgetItem* current = add(QStringLiteral("/"), QStringLiteral("/"), 0, open);
    const QStringList parts = directory_.split('/', Qt::SkipEmptyParts);
    QString path;
    for (int i = 0; i < parts.size(); ++i) {
        path += '/' + parts[i];
        current = add(parts[i], path, i + 1, open);
    }
    const QStringList children = QDir(directory_)
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    // At the root the prefix is already the slash, which gives "/tmp" and not "//tmp".
    const QString prefix = directory_ == QLatin1String("/") ? directory_ : directory_ + '/';
    for (const QString& child : children)
        add(child, prefix + child, static_cast<int>(parts.size()) + 1, closed);
    // Marks the directory itself, the last part of the path, not one of its children.
    DirectoryListBox->setCurrentItem(current);
    DirectoryListBox->scrollToItem(current);
}

QString TVerzDialog::DisplayText() const {
    return Verzname->text();
}

// The central step for a change of directory. On failure it returns false before touching
// directory_ or a control, so the dialog goes on showing the former directory.
bool TVerzDialog::SetDirectory(const QString& dir) {
    if (!ChangeDir(dir)) return false;
    // Read back rather than copied from dir, so that a relative name or one with a trailing slash
    // ends up as a plain absolute path. The two calls below work from this value.
    directory_ = QDir::currentPath();
    FillDirectoryList();
    ShowDrive();
    // The display text: the directory shortened, in the manner of the path routines, until it
    // fits the width of the list.
    const std::string full = QFile::encodeName(directory_).toStdString();
    const int room = DirectoryListBox->width() - 8;
    QString shown = directory_;
    // len counts bytes of the encoded name, not characters, and falls by one until the text fits.
    // A path that fits at once is left as it is. The last try is with 5, so in a very narrow list
    // the text may stay too wide.
    for (int len = static_cast<int>(full.size());
         len > 4 && Verzname->fontMetrics().horizontalAdvance(shown) > room; --len)
        shown = QFile::decodeName(QByteArray::fromStdString(ShortenPath(full, len)));
    Verzname->setText(shown);
    DirectoryListBoxChange();
    return true;
}

// dir is both the starting point and the result; it is written on acceptance only. After
// acceptance the process also stays in the chosen directory.
bool TVerzDialog::Execute(const QString& caption, const QString& homeDir, QString& dir) {
    platform::SetFixedFormCaption(this, caption);
    // Set before the dialog is shown, as VerzDlgShow decides by it whether the home button
    // appears.
    HomeDir = homeDir;
    const QString before = QDir::currentPath();
    QString start = dir.isEmpty() ? before : dir;
    // If the wanted directory cannot be entered, the dialog opens in the current one instead of
    // failing.
    if (!ChangeDir(start)) start = QDir::currentPath();
    SetDirectory(start);
    // The same dialog can be run again, and a key press from the last run must not block choices
    // in this one.
    Typing = false;
    if (ShowModal() != QDialog::Accepted) {
        // Cancel leaves no trace: relative names elsewhere keep meaning what they meant.
        QDir::setCurrent(before);
        return false;
    }
    dir = Directory();
    return true;
}

bool TVerzDialog::ExecutePos(const QString& caption, const QString& homeDir, QString& dir, int left,
                             int top) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize frame = frameGeometry().size();
    // A negative left centres the dialog and top is then ignored. Otherwise ClampToScreen adjusts
    // left and top in place. The move comes before Execute, which does not return until the dialog
    // is closed.
    if (left < 0) {
        if (screen) move(screen->geometry().center() - QPoint(frame.width(), frame.height()) / 2);
    } else {
        if (screen) {
            const QSize size = screen->size();
            ClampToScreen(size.width(), size.height(), left, top, frame.width(), frame.height());
        }
        move(left, top);
    }
    return Execute(caption, homeDir, dir);
}

void TVerzDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    VerzDlgShow();
}

// Runs at each showing, so entries that a caller added to SelectedDir beforehand are counted and
// the button for opening the list appears.
void TVerzDialog::VerzDlgShow() {
    HomeBtn->setVisible(!HomeDir.isEmpty());
    HomeBtn->setToolTip(QStringLiteral("Standard: ") + HomeDir);
    SetDropDown(SelectedDir->count() > 0);
    SelectedDir->setFocus(Qt::OtherFocusReason);
}

void TVerzDialog::SetDropDown(bool on) {
    hasDropDown_ = on;
    // Without entries the field is a plain edit field: no button that opens an empty list.
    SelectedDir->setStyleSheet(
        on ? QString()
           : QStringLiteral("QComboBox { padding-right: 0px; }"
                            "QComboBox::drop-down { width: 0px; border: none;"
                            " subcontrol-origin: padding; }"
                            "QComboBox::down-arrow { image: none; }"));
}

void TVerzDialog::DirectoryListBoxChange() {
    SetSelectedText(DisplayText());
}

void TVerzDialog::DriveComboBoxChange() {
    const QString root = DriveComboBox->currentData().toString();
    // A drive that cannot be entered leaves directory_ as it was, so the box is set back to the
    // drive that holds it.
    if (!SetDirectory(root)) ShowDrive();
}

void TVerzDialog::SetSelectedText(const QString& text) {
    // The entry that the text names becomes the selected one, as in a drop-down list whose
    // edit field is written.
    SelectedDir->setCurrentIndex(SelectedDir->findText(text, Qt::MatchFixedString));
    // Must follow setCurrentIndex, which overwrites the edit text. If no entry matches, the index
    // is -1 and the text stands alone.
    SelectedDir->setEditText(text);
}

// Takes a directory that could not be entered out of the earlier choices. The first remaining
// entry is then selected without going there; SelectedDirExit does that once the focus leaves the
// field.
void TVerzDialog::RemoveSelectedEntry(const QString& dir) {
    const int index = SelectedDir->findText(dir, Qt::MatchFixedString);
    if (index >= 0) SelectedDir->removeItem(index);
    SelectedDir->setCurrentIndex(SelectedDir->count() > 0 ? 0 : -1);
}

void TVerzDialog::UpBtnClick() {
    // Cuts back to the last slash: "/home/ute" becomes "/home/", and SetDirectory stores it as
    // "/home". At "/" nothing is cut, the text equals directory_ and the click has no effect.
    QString up = directory_;
    while (!up.isEmpty() && !up.endsWith('/')) up.chop(1);
    if (!up.isEmpty() && up != directory_) SetDirectory(up);
}

void TVerzDialog::NewBtnClick() {
    platform::InputRequest request;
    // The title names the command (a path there is cut by the window manager); the prompt
    // says where the new directory goes.
    request.caption = QStringLiteral("Neuen Ordner erstellen");
    request.prompt = QStringLiteral("Neues Verzeichnis in ") + DisplayText() + QStringLiteral(":");
    request.parent = this;
    const std::optional<QString> answer = platform::Dialogs().input(request);
    // No value means the input was cancelled, which is different from an empty answer.
    if (!answer) return;
    // The path routines work on bytes in the file system's encoding, hence the conversion there
    // and back.
    const QString path = QFile::decodeName(QByteArray::fromStdString(
                             AddBackslash(QFile::encodeName(directory_).toStdString()))) +
                         *answer;
    // mkpath also creates missing directories in between, so "a/b" makes both, and it succeeds if
    // the directory exists already; the dialog then simply goes there.
    if (QDir().mkpath(path) && SetDirectory(path)) return;
    ErrorMsg(QStringLiteral("Verzeichnis: ") + path +
             QStringLiteral(" konnte nicht erstellt werden!"));
}

void TVerzDialog::HomeBtnClick() {
    if (ChangeDir(HomeDir)) {
        SetDirectory(HomeDir);
        return;
    }
    ErrorMsg(QStringLiteral("Verzeichnis: ") + HomeDir + QStringLiteral(" nicht gefunden!"));
    RemoveSelectedEntry(HomeDir);
}

// The filter sees the key before the combo box does, so Typing is already set when the key's own
// textEdited or activated arrives.
void TVerzDialog::SelectedDirKeyDown() {
    Typing = true;
}

void TVerzDialog::SelectedDirChange() {
    // After a key press, choices in the field wait: stepping through entries with the arrow keys
    // does not change the directory until SelectedDirExit takes the entry reached.
    if (Typing) return;
    const int index = SelectedDir->currentIndex();
    if (index < 0) return;  // edited without a key (pasted): no entry chosen
    // Kept as a copy, because the entry may be removed below while its text is still needed.
    const QString d = SelectedDir->itemText(index);
    if (ChangeDir(d)) {
        SetDirectory(d);
        SetSelectedText(DisplayText());
        return;
    }
    ErrorMsg(QStringLiteral("Verzeichnis: ") + d + QStringLiteral(" nicht gefunden!"));
    RemoveSelectedEntry(d);
}

void TVerzDialog::SelectedDirExit() {
    // Cleared first, so that a choice made after coming back to the field takes effect at once
    // again.
    Typing = false;
    const int index = SelectedDir->currentIndex();
    // An entry that has gone in the meantime leaves the list where it is.
    if (index >= 0) SetDirectory(SelectedDir->itemText(index));
    // Runs whether or not the directory changed, so the field ends up showing the one in force.
    SetSelectedText(DisplayText());
}

void TVerzDialog::OKBtnClick() {
    // The full path is stored, not the shortened text from the field, because SelectedDirChange
    // later passes the entry to ChangeDir. A directory already listed is not added twice.
    if (SelectedDir->findText(directory_, Qt::MatchFixedString) < 0)
        SelectedDir->addItem(directory_);
    done(QDialog::Accepted);
}

void TVerzDialog::CancelBtnClick() {
    // Restoring the current directory is left to Execute, which sees the rejected result.
    done(QDialog::Rejected);
}

// Acts on events in passing and hands them on to the base class, so the controls still handle
// their keys and focus changes themselves.
bool TVerzDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SelectedDir) {
        if (event->type() == QEvent::KeyPress) SelectedDirKeyDown();
        if (IsFocusLeaving(event)) SelectedDirExit();
    } else if (isVisible() && IsFocusLeaving(event)) {
        // Leaving a button by the focus counts as pressing it.
        if (watched == OKBtn) OKBtnClick();
        // Reached while the dialog is visible; focus changes before it is shown or after it is
        // hidden must not run the closing handlers.
        if (watched == CancelBtn) CancelBtnClick();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace common
