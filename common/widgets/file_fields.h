// The directory and file fields of a printing program's window: two history boxes that work
// together. Editing the directory puts the program's pattern into the file field, leaving a
// field adds its text to its history, and a folder or files chosen in a dialog fill both.
// Both histories live in the program's settings file.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class ProfileFile;
struct FileRequest;
}  // namespace platform

namespace common {

class THistoryCombo;
class TVerzDialog;

class TFileFields : public QObject {
public:
    // Wires the form's fields `dirs` and `files` (not owned). `pattern` is what a new
    // directory puts into the file field; `separator` joins the names of files chosen
    // together. The fields belong to `parent`, the form.
    TFileFields(THistoryCombo* dirs, THistoryCombo* files, QString pattern, QChar separator,
                QObject* parent);

    // Loads both histories from the settings file `iniFile` (sections "Directories" and
    // "Files"), where they are written back at the end.
    void SetIniFile(const QString& iniFile);
    // Writes both histories into `ini` now (inside the form's update of the settings file)
    // and leaves nothing to write at the end.
    void SaveInto(platform::ProfileFile& ini);
    // Nothing is written at the end: the form's update of the file failed, and the
    // histories went with it.
    void DropIniFile();

    // The open dialog of `request` on the directory field's folder, for several existing
    // files; the files chosen go into the fields.
    void ChooseFiles(platform::FileRequest request);
    // Takes files chosen in the file dialog or named at start (full names, one folder): the
    // folder into the directory field, the names joined by the separator into the file field.
    void TakeFiles(const QStringList& files);
    // The folder dialog with `caption` on the directory field's folder: a folder chosen goes
    // into the directory field, and the pattern into the file field.
    void ChooseDirectory(TVerzDialog& dialog, const QString& caption);
    // The pattern into the file field and its history.
    void ResetFiles();

    // What leaving the file field does instead of adding its text to the history.
    std::function<void()> OnFilesExit;

private:
    THistoryCombo* dirs_;
    THistoryCombo* files_;
    QString pattern_;
    QChar separator_;
};

}  // namespace common
