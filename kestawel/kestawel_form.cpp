#include "kestawel/kestawel_form.h"

#include "common/widgets/bit_buttons.h"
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

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace kestawel {
namespace {

// Texts of the table hold their lines apart with a carriage return; Qt breaks at "\n".
QString Shown(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace('\r', '\n');
    return shown;
}

QString FileText(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string FileBytes(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

}  // namespace

QString UsageBoxHtml(const std::string& text) {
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
      LangIndex(launcher.options.langIndex),
      settingsProblem_(launcher.settingsProblem) {
    setObjectName(QStringLiteral("KestawelForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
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
    OKBtn->disconnect(this);  // OK starts the program first
    ErwBtn = new QPushButton(QStringLiteral("Filter"), this);
    ErwBtn->setObjectName(QStringLiteral("ErwBtn"));
    ErwBtn->setAutoDefault(false);
    s.Place(ErwBtn, 5, 55, 91, 26);

    connect(OKBtn, &QPushButton::clicked, this, platform::Guarded([this] { OKBtnClick(); }));
    connect(BrowseBtn, &QToolButton::clicked, this,
            platform::Guarded([this] { BrowseBtnClick(); }));
    connect(ErwBtn, &QPushButton::clicked, this, platform::Guarded([this] { ErwBtnClick(); }));
    connect(InfoBtn, &QToolButton::clicked, this, platform::Guarded([this] { InfoBtnClick(); }));

    setTabOrder(TextEdit, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, ErwBtn);

    Start = [](const std::vector<std::string>& argv) { platform::StartDetached(argv); };
    OpenDialogFilter = QString::fromStdString(launcher.filter);
    KestawelFormCreate();
}

TKestawelForm::~TKestawelForm() = default;

QString TKestawelForm::Txt(int k) const {
    return Shown(Text(k, LangIndex));
}

void TKestawelForm::KestawelFormCreate() {
    // The history box belongs to the target program's section, not to the section "History".
    TextEdit->IniLinks = platform::ProfileLinks::Refuse;
    if (settingsProblem_.empty())
        TextEdit->SetIniFile(FileText(IniName), QString::fromStdString(SectName));
    else
        ShowMessage(QString::fromStdString(settingsProblem_), true);
    ErwBtn->setToolTip(Txt(kFilterHint));
    if (FilterMode && !DefExt.empty())
        ErwBtn->setText(Txt(kTypeCaption) + QString::fromStdString(DefExt));
    CancelBtn->setText(Txt(kCancelCaption));
}

void TKestawelForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TKestawelForm::FormShow() {
    const platform::FormScale s(platform::kSansSerifBold8, font());
    setWindowTitle(Txt(kCaption) + FileText(ProgFile));
    TextLabel->adjustSize();
    TextEdit->move(TextLabel->x() + TextLabel->width() + s(10), TextEdit->y());
    int right = TextEdit->x() + TextEdit->width();
    TextEdit->setEditText(FileText(LastFileName));
    if (FilterMode) {
        BrowseBtn->move(right, BrowseBtn->y());
        right += BrowseBtn->width();
    }
    right += s(10);
    TextBevel->resize(right - TextBevel->x(), TextBevel->height());
    CancelBtn->move(right - CancelBtn->width(), CancelBtn->y());
    OKBtn->move(CancelBtn->x() - s(65), OKBtn->y());
    InfoBtn->move(OKBtn->x() - s(30), InfoBtn->y());
    setFixedSize(TextBevel->width() + s(10), height());
    ErwBtn->setVisible(FilterMode);
    BrowseBtn->setVisible(FilterMode);
    TextEdit->setFocus(Qt::OtherFocusReason);
}

void TKestawelForm::ShowMessage(const QString& text, bool error) {
    platform::MessageRequest request;
    request.text = text;
    request.type = error ? platform::MsgType::Error : platform::MsgType::Information;
    request.buttons = platform::MsgButtons::Ok;
    request.parent = this;
    platform::Dialogs().message(request);
}

void TKestawelForm::OKBtnClick() {
    const QString text = TextEdit->currentText();
    TextEdit->AddEntry(text);
    const std::string program = ResolveProgram(ProgFile);
    if (program.empty()) {
        ShowMessage(FileText(ProgFile) + Txt(kNotFound), true);
    } else {
        LastFileName = FileBytes(text);
        const std::string file = FileArgument(LastFileName, DefExt);
        try {
            Start(StartArguments(program, ProgOptions, file));
        } catch (const platform::InOutError& error) {
            // A program that cannot be started is said so, instead of closing as if it ran.
            ShowMessage(QString::fromStdString(platform::OperationFailed(
                            error.code(), "start", error.file(),
                            LangIndex == kEnglish ? platform::Language::English
                                                  : platform::Language::German)),
                        true);
        }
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
    request.directory = text.left(text.lastIndexOf('/') + 1);
    request.filter = OpenDialogFilter;
    request.defaultSuffix = QString::fromStdString(DefExt);
    request.mustExist = true;
    request.parent = this;
    const QStringList files = platform::Dialogs().openFiles(request);
    if (!files.isEmpty()) TextEdit->setEditText(files.front());
}

void TKestawelForm::ErwBtnClick() {
    if (!DefExt.empty()) {
        platform::InputRequest request;
        request.caption = Txt(kExtQueryCaption);
        request.prompt = Txt(kExtQueryPrompt);
        request.value = QString::fromStdString(DefExt);
        request.parent = this;
        const std::optional<QString> answer = platform::Dialogs().input(request);
        if (!answer) return;
        DefExt = UpperCaseExtension(answer->left(3).toStdString());
        ErwBtn->setText(Txt(kTypeCaption) + QString::fromStdString(DefExt));
        return;
    }
    if (!filterDialog_) return;
    QString filter = OpenDialogFilter;
    if (filterDialog_->Execute(Txt(kFilterDialogCaption), filter)) OpenDialogFilter = filter;
}

void TKestawelForm::InfoBtnClick() {
    ShowMessage(UsageBoxHtml(Text(kUsageText, LangIndex)), false);
}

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
    if (!settingsProblem_.empty()) return;
    platform::ProfileFile ini(IniName, platform::ProfileLinks::Refuse);
    SaveSettings(ini, SectName, LastFileName, DefExt, OpenDialogFilter.toStdString());
}

}  // namespace kestawel
