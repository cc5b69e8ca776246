/*
 * Keeps a directory box and a file box in step: changes made by hand arrive through the boxes'
 * signals, changes from dialogs through the methods. Either way the texts also go into the
 * histories, which are tied to a settings file by name.
 */
#include "common/widgets/file_fields.h"

#include "common/widgets/history_list.h"
#include "common/widgets/verz_dialog.h"
#include "platform/application.h"
#include "platform/dialogs.h"

namespace common {

TFileFields::TFileFields(THistoryCombo* dirs, THistoryCombo* files, QString pattern,
                         QChar separator, QObject* parent)
    : QObject(parent),
      dirs_(dirs),
      files_(files),
      pattern_(std::move(pattern)),
      separator_(separator) {
    connect(dirs_, &THistoryCombo::Change, this, platform::Guarded([this] { ResetFiles(); }));
    connect(dirs_, &THistoryCombo::Exit, this,
            platform::Guarded([this] { dirs_->AddEntry(dirs_->currentText()); }));
    // OnFilesExit is looked at when the field is left, so it may be set or replaced after
    // construction.
    connect(files_, &THistoryCombo::Exit, this, platform::Guarded([this] {
                if (OnFilesExit)
                    OnFilesExit();
                else
                    files_->AddEntry(files_->currentText());
            }));
}

void TFileFields::SetIniFile(const QString& iniFile) {
    dirs_->SetIniFile(iniFile, QStringLiteral("Directories"));
    files_->SetIniFile(iniFile, QStringLiteral("Files"));
}

void TFileFields::SaveInto(platform::ProfileFile& ini) {
    dirs_->SaveInto(ini);
    files_->SaveInto(ini);
}

// An empty file name is what takes the boxes off the file.
void TFileFields::DropIniFile() {
    dirs_->IniFileName.clear();
    files_->IniFileName.clear();
}

void TFileFields::ChooseFiles(platform::FileRequest request) {
    // The request is a copy; its folder and these two flags are overwritten whatever the caller
    // set.
    request.directory = dirs_->currentText();
    request.multiple = true;
    request.mustExist = true;
    TakeFiles(platform::Dialogs().openFiles(request));
}

void TFileFields::TakeFiles(const QStringList& files) {
    if (files.isEmpty()) return;
    const QString& first = files.front();
    // The folder keeps its final '/': "/a/b/x.txt" gives "/a/b/". A name without '/' gives an
    // empty folder, as lastIndexOf returns -1.
    const QString dir = first.left(first.lastIndexOf('/') + 1);
    if (dir != dirs_->currentText()) {
        dirs_->setEditText(dir);
        dirs_->AddEntry(dir);
    }
    QStringList names;
    for (const QString& file : files) names << file.mid(file.lastIndexOf('/') + 1);
    const QString joined = names.join(separator_);
    files_->setEditText(joined);
    files_->AddEntry(joined);
}

void TFileFields::ChooseDirectory(TVerzDialog& dialog, const QString& caption) {
    QString dir = dirs_->currentText();
    // `dir` goes in as the starting folder and comes back as the chosen one; on false both fields
    // stay untouched.
    if (!dialog.ExecutePos(caption, QString(), dir, -1, -1)) return;
    dirs_->setEditText(dir);
    dirs_->AddEntry(dir);
    ResetFiles();
}

void TFileFields::ResetFiles() {
    files_->setEditText(pattern_);
    files_->AddEntry(pattern_);
}

}  // namespace common
