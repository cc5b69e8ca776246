/*
 * Shows the launcher's window, where the user names a file, and starts the target program with it.
 * The constructor places the widgets at their design positions, and FormShow lays them out again
 * around the prompt the first time the window is shown. Each change of the text goes through
 * TextChanged, which keeps it to one line and refreshes the command shown below. A file name is
 * shown as text but started as bytes, and FileNameBytes leads from one to the other. Closing ends
 * in done, which saves the last file, the extension, the filter and the history.
 */
#include "kestawel/kestawel_form.h"

#include "common/widgets/bit_buttons.h"
#include "common/widgets/byte_text.h"
#include "common/widgets/filter_dialog.h"
#include "common/widgets/history_list.h"
#include "kestawel/launch.h"
#include "kestawel/settings.h"
#include "kestawel/texts.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/form_scale.h"
#include "platform/io_error.h"
#include "platform/process.h"
#include "platform/profile_file.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cerrno>

namespace kestawel {
namespace {

// Texts of the table hold their lines apart with a carriage return; Qt breaks at "\n".
QString Shown(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace('\r', '\n');
    return shown;
}

QString FileText(const std::string& name) {
    return common::TextOfBytes(name);
}

// The text up to its first line end.
QString FirstLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n') return text.left(i);
    return text;
}

}  // namespace

QString UsageBoxHtml(const std::string& text) {
    // The text is escaped, so a "<" in it is shown and not read as markup; the `pre` style keeps
    // its blanks and line breaks.
    return QStringLiteral("<p style=\"white-space:pre\">") + Shown(text).toHtmlEscaped() +
           QStringLiteral("</p>");
}

TKestawelForm::TKestawelForm(const Launcher& launcher, QWidget* parent)
    : QDialog(parent),
      StartDir(launcher.startDir),
      ProgFile(launcher.options.progFile),
      ProgOptions(launcher.options.progOptions),
      DefExt(launcher.options.defExt),
      LastFileName(launcher.lastFileName),
      IniName(launcher.iniName),
      SectName(launcher.sectName),
      FilterMode(launcher.options.filterMode),
      LangIndex(launcher.options.langIndex) {
    setObjectName(QStringLiteral("KestawelForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // These positions are only the starting ones: FormShow reads some of them back, such as the
    // label's left edge and the widths, and moves the rest.
    const platform::FormScale s(platform::kSansSerifBold8, font());
    s.FixClientSize(this, 373, 86);

    TextBevel = new QFrame(this);
    TextBevel->setObjectName(QStringLiteral("TextBevel"));
    TextBevel->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette bevel = TextBevel->palette();
    bevel.setColor(QPalette::WindowText, bevel.color(QPalette::Dark));
    TextBevel->setPalette(bevel);
    s.Place(TextBevel, 5, 4, 366, 45);

    TextLabel = new QLabel(QString::fromStdString(launcher.options.prompt), this);
    TextLabel->setObjectName(QStringLiteral("TextLabel"));
    TextLabel->setTextFormat(Qt::PlainText);
    s.PlaceAt(TextLabel, 16, 20);

    TextEdit = new common::THistoryCombo(this, common::THistoryVariant::Kestawel());
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->SetMaxItems(15);
    s.Place(TextEdit, 65, 15, 271, 21);
    TextLabel->setBuddy(TextEdit);

    auto makeSpeedButton = [&](const char* name, QStyle::StandardPixmap icon, int left, int top,
                               int size) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(style()->standardIcon(icon));
        // A click on these buttons leaves the focus in the text field.
        button->setFocusPolicy(Qt::NoFocus);
        s.Place(button, left, top, size, size);
        button->setIconSize(button->size() - QSize(6, 6));
        return button;
    };
    BrowseBtn = makeSpeedButton("BrowseBtn", QStyle::SP_DirOpenIcon, 340, 15, 24);
    InfoBtn = makeSpeedButton("InfoBtn", QStyle::SP_MessageBoxInformation, 195, 55, 26);

    OKBtn = common::MakeOkButton(this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    s.Place(OKBtn, 225, 55, 61, 26);
    CancelBtn = common::MakeCancelButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    s.Place(CancelBtn, 290, 55, 81, 26);
    // Has to stand before the connect of OKBtnClick below, which it would otherwise remove too.
    OKBtn->disconnect(this);  // OK starts the program first
    ErwBtn = new QPushButton(QStringLiteral("Filter"), this);
    ErwBtn->setObjectName(QStringLiteral("ErwBtn"));
    // Otherwise Qt makes this the default button while it has the focus, and Enter would press it.
    ErwBtn->setAutoDefault(false);
    s.Place(ErwBtn, 5, 55, 91, 26);
    CommandLabel = new QLabel(this);
    CommandLabel->setObjectName(QStringLiteral("CommandLabel"));
    CommandLabel->setTextFormat(Qt::PlainText);
    s.PlaceAt(CommandLabel, 16, 42);

    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded([this] { OKBtnClick(); }));
    connect(BrowseBtn, &QToolButton::clicked, this,
            platform::Guarded([this] { BrowseBtnClick(); }));
    connect(ErwBtn, &QPushButton::clicked, this, platform::Guarded([this] { ErwBtnClick(); }));
    connect(InfoBtn, &QToolButton::clicked, this, platform::Guarded([this] { InfoBtnClick(); }));

    setTabOrder(TextEdit, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, ErwBtn);

    // Connected only after CommandLabel exists, because TextChanged ends in ShowCommand, which
    // writes to that label.
    connect(TextEdit->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { TextChanged(text); });

    Start = [](const std::vector<std::string>& argv) { platform::StartDetached(argv); };
    OpenDialogFilter = QString::fromStdString(launcher.filter);
    // Used for the command shown. A program that is not found is shown as named; the message about
    // it comes only with OK, which looks it up again.
    program_ = ResolveProgram(ProgFile);
    if (program_.empty()) program_ = ProgFile;
    KestawelFormCreate();
}

TKestawelForm::~TKestawelForm() = default;

QString TKestawelForm::Txt(int k) const {
    return Shown(Text(k, LangIndex));
}

// Needs the widgets and the language, so the constructor calls it last. The filter button keeps
// its caption "Filter" unless the filter mode comes with an extension; then it shows that
// extension.
void TKestawelForm::KestawelFormCreate() {
    // The history box belongs to the target program's section, not to the section "History".
    TextEdit->IniLinks = platform::ProfileLinks::Refuse;
    TextEdit->SetIniFile(FileText(IniName), QString::fromStdString(SectName));
    ErwBtn->setToolTip(Txt(kFilterHint));
    if (FilterMode && !DefExt.empty())
        ErwBtn->setText(Txt(kTypeCaption) + QString::fromStdString(DefExt));
    CancelBtn->setText(Txt(kCancelCaption));
    BrowseBtn->setToolTip(Txt(kOpenTitle));
}

void TKestawelForm::showEvent(QShowEvent* event) {
    // Once: restoring a minimised window (or showing it again) keeps what the user typed.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// Each place is worked out from the one before: the prompt's width gives the field, the field the
// right edge, the label and field heights the command line, that the frame, and the frame the
// buttons and the window size. Moving a step up would use old positions.
void TKestawelForm::FormShow() {
    const platform::FormScale s(platform::kSansSerifBold8, font());
    setWindowTitle(Txt(kCaption) + FileText(ProgFile));
    TextEdit->setEditText(FileText(LastFileName));

    // The width follows the prompt, but the window stays on the screen: a prompt too long
    // for it wraps.
    TextLabel->setWordWrap(false);
    TextLabel->adjustSize();
    const int browse = FilterMode ? BrowseBtn->width() : 0;
    // All of the window's width except the label and what lies left of it. With the scale at 1,
    // the label at 16 and 100 wide and the filter mode on, it is 10 + 271 + 24 + 10 - 5 + 10 =
    // 320, and 16 + 100 + 320 = 436 is the width the window gets below.
    const int beside = s(10) + TextEdit->width() + browse + s(10) - TextBevel->x() + s(10);
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without a screen `room` is 0 and the prompt is not wrapped.
    const int room = shownOn ? shownOn->availableGeometry().width() - s(20) : 0;
    if (room > 0 && TextLabel->x() + TextLabel->width() + beside > room) {
        // The label keeps at least 60 units, so on a very narrow screen the window can still be
        // wider than the room.
        const int width = std::max(s(60), room - beside - TextLabel->x());
        // Set before heightForWidth is asked, so that the height counts the wrapped lines.
        TextLabel->setWordWrap(true);
        TextLabel->resize(width, TextLabel->heightForWidth(width));
    }

    TextEdit->move(TextLabel->x() + TextLabel->width() + s(10), TextEdit->y());
    int right = TextEdit->x() + TextEdit->width();
    if (FilterMode) {
        BrowseBtn->move(right, BrowseBtn->y());
        right += BrowseBtn->width();
    }
    right += s(10);

    // Below prompt and field the command, all inside the frame; the buttons under it.
    const int fieldsBottom =
        std::max(TextLabel->y() + TextLabel->height(), TextEdit->y() + TextEdit->height());
    // The command gets the same margin on both sides: with the label at 16 and the frame at 5 it
    // ends 11 before the frame's right edge.
    const int commandLeft = TextLabel->x();
    CommandLabel->setGeometry(commandLeft, fieldsBottom + s(6),
                              right - commandLeft - (commandLeft - TextBevel->x()),
                              CommandLabel->fontMetrics().height());
    TextBevel->setGeometry(TextBevel->x(), TextBevel->y(), right - TextBevel->x(),
                           CommandLabel->y() + CommandLabel->height() + s(5) - TextBevel->y());
    const int buttonsTop = TextBevel->y() + TextBevel->height() + s(6);
    CancelBtn->move(right - CancelBtn->width(), buttonsTop);
    // The steps are the button widths plus a gap of 4 units: 61 + 4 for OK, 26 + 4 for the info
    // button.
    OKBtn->move(CancelBtn->x() - s(65), buttonsTop);
    InfoBtn->move(OKBtn->x() - s(30), buttonsTop);
    ErwBtn->move(ErwBtn->x(), buttonsTop);
    setFixedSize(TextBevel->width() + s(10), buttonsTop + OKBtn->height() + s(5));
    ErwBtn->setVisible(FilterMode);
    BrowseBtn->setVisible(FilterMode);
    // Only now, since the command is shortened to the label's final width.
    ShowCommand();
    TextEdit->setFocus(Qt::OtherFocusReason);
}

// The shown text of a name that is no UTF-8 cannot be turned back into its bytes, so they are
// looked up by the text: first the last file, then the names picked in the dialog, then the
// history. When two names look the same, the first found in this order is started.
std::string TKestawelForm::FileNameBytes(const QString& text) const {
    if (text == FileText(LastFileName)) return LastFileName;
    if (const auto found = picked_.find(text); found != picked_.end()) return found->second;
    return TextEdit->History().Bytes(text);
}

// Uses the program path found when the window was made, so that typing does not search for the
// program again.
std::vector<std::string> TKestawelForm::Command() const {
    return StartArguments(program_, ProgOptions,
                          FileArgument(FileNameBytes(TextEdit->currentText()), DefExt));
}

void TKestawelForm::ShowCommand() {
    const QString full = Shown(CommandCaption(LangIndex)) + FileText(QuoteArguments(Command()));
    CommandLabel->setToolTip(full);
    // Shortened in the middle, so the program at the front and the file at the end stay readable;
    // the tooltip has the whole command.
    CommandLabel->setText(
        CommandLabel->fontMetrics().elidedText(full, Qt::ElideMiddle, CommandLabel->width()));
}

// Keeps the field to one line when text with line ends is put in. With "ab" before and "ax\nyb"
// now, one character stayed in front and one behind, "x\ny" was put in, and "axb" is kept with the
// cursor after the "x".
void TKestawelForm::TextChanged(const QString& text) {
    const QString line = FirstLine(text);
    if (line.size() == text.size()) {
        // Only a text without line ends is remembered, so the comparison below always starts from
        // a single line.
        previousText_ = text;
        ShowCommand();
        return;
    }
    // What was put in lies between the part that stayed in front and the part that stayed
    // behind; of it only the first line is kept.
    qsizetype front = 0;
    while (front < previousText_.size() && front < text.size() &&
           previousText_[front] == text[front])
        ++front;
    // The front part is left out of the count on both sides, so the two parts cannot overlap.
    qsizetype back = 0;
    while (back < previousText_.size() - front && back < text.size() - front &&
           previousText_[previousText_.size() - 1 - back] == text[text.size() - 1 - back])
        ++back;
    const QString inserted = FirstLine(text.mid(front, text.size() - front - back));
    const QString kept = FirstLine(text.left(front) + inserted + text.right(back));
    QLineEdit* edit = TextEdit->lineEdit();
    edit->setText(kept);  // comes back here without a line end
    // setText puts the cursor at the end, so it is set back afterwards to just behind what was put
    // in.
    edit->setCursorPosition(static_cast<int>(std::min(front + inserted.size(), kept.size())));
}

void TKestawelForm::ShowMessage(const QString& text, bool error) {
    platform::MessageRequest request;
    request.text = text;
    request.type = error ? platform::MsgType::Error : platform::MsgType::Information;
    request.buttons = platform::MsgButtons::Ok;
    request.parent = this;
    platform::Dialogs().message(request);
}

// The name goes into the history before the program is looked for, so it is kept even when the
// start fails. The window closes in every case, after the message if there is one.
void TKestawelForm::OKBtnClick() {
    const QString text = FirstLine(TextEdit->currentText());
    const std::string bytes = FileNameBytes(text);
    // The bytes are stored with the text, so that choosing the entry later starts the same file.
    TextEdit->History().SetBytes(text, bytes);
    TextEdit->AddEntry(text);
    // Looked up again at the click, since the program may have come or gone while the window was
    // open.
    const std::string program = ResolveProgram(ProgFile);
    if (program.empty()) {
        ShowMessage(FileText(ProgFile) + Txt(kNotFound), true);
    } else {
        std::vector<std::string> argv =
            StartArguments(program, ProgOptions, FileArgument(bytes, DefExt));
        // Only a program that started counts as the last file's: one that cannot be started
        // is said so, with the reason, and the last file stays what it was.
        int problem = platform::StartProblem(program);
        if (problem == 0) {
            try {
                Start(argv);
                LastFileName = bytes;
            } catch (const platform::InOutError& error) {
                // A code of 0 would pass for success below and hide the failure, so EIO takes its
                // place.
                problem = error.code() != 0 ? error.code() : EIO;
            }
        }
        if (problem != 0)
            ShowMessage(FileText(CannotStartText(ProgFile, problem, LangIndex)), true);
    }
    close();
}

void TKestawelForm::CancelBtnClick() {
    close();
}

void TKestawelForm::BrowseBtnClick() {
    const QString text = TextEdit->currentText();
    platform::FileRequest request;
    request.title = Txt(kOpenTitle);
    // The directory with its "/": "/tmp/a.ps" gives "/tmp/". Without a "/" lastIndexOf is -1 and
    // the directory is empty.
    request.directory = text.left(text.lastIndexOf('/') + 1);
    request.filter = OpenDialogFilter;
    request.defaultSuffix = QString::fromStdString(DefExt);
    request.mustExist = true;
    request.parent = this;
    const QStringList files = platform::Dialogs().openFiles(request);
    if (files.isEmpty()) return;
    // The dialog reads a name that is no UTF-8 with U+FFFD; the file's own bytes are started.
    const std::string bytes = common::BytesOfDialogPath(FirstLine(files.front()));
    const QString shown = bytes.empty() ? FirstLine(files.front()) : FileText(bytes);
    // Has to be stored before setEditText, which leads through TextChanged to ShowCommand, where
    // the bytes are looked up by this text.
    if (!bytes.empty() && !common::ShownAsIs(bytes)) picked_[shown] = bytes;
    TextEdit->setEditText(shown);
}

// The button has two uses: with an extension set it asks for another one, without one it edits the
// filters of the open dialog.
void TKestawelForm::ErwBtnClick() {
    if (!DefExt.empty()) {
        platform::InputRequest request;
        request.caption = Txt(kExtQueryCaption);
        request.prompt = Txt(kExtQueryPrompt);
        request.value = QString::fromStdString(DefExt);
        request.parent = this;
        const std::optional<QString> answer = platform::Dialogs().input(request);
        if (!answer) return;
        // Cut to three characters before the change to upper case: "docx" gives "DOC", while "aßb"
        // gives the four letters "ASSB". An empty answer clears the extension, and the next click
        // goes to the filter dialog.
        DefExt = UpperCaseExtension(answer->left(3).toStdString());
        ErwBtn->setText(Txt(kTypeCaption) + QString::fromStdString(DefExt));
        // The extension has a part in the file argument, so the command shown has to follow it.
        ShowCommand();
        return;
    }
    if (!filterDialog_) return;
    filterDialog_->SetLanguage(LangIndex == kEnglish ? platform::Language::English
                                                     : platform::Language::German);
    // The dialog works on a copy, so the filter changes only when Execute returns true.
    QString filter = OpenDialogFilter;
    if (filterDialog_->Execute(Txt(kFilterDialogCaption), filter)) OpenDialogFilter = filter;
}

void TKestawelForm::InfoBtnClick() {
    ShowMessage(UsageBoxHtml(Text(kUsageText, LangIndex)), false);
}

// Accepting, rejecting and closing a QDialog all come through here, so the settings are saved
// without OK as well. The flag is set before saving, so a second call does not save again. A
// failed save is reported and the window still closes.
void TKestawelForm::done(int result) {
    if (!closed_) {
        closed_ = true;
        try {
            FormClose();
        } catch (const std::exception& error) {
            platform::SuiteApplication::ReportError(error);
        }
    }
    QDialog::done(result);
}

void TKestawelForm::FormClose() {
    // Last file, filters and history go to disk as one replace of the file.
    platform::ProfileFile ini(IniName, platform::ProfileLinks::Refuse);
    // Has to exist before the first write, or the values would go to the disk one by one.
    // SaveSettings and SaveInto both write into this `ini`, and Commit comes after them.
    platform::ProfileUpdate update(ini);
    SaveSettings(ini, SectName, LastFileName, DefExt, OpenDialogFilter.toStdString());
    TextEdit->SaveInto(ini);
    update.Commit();
}

}  // namespace kestawel
