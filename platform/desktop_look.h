// How a program of the suite shows itself on the desktop: Qt's own dialogs speak the
// program's language, every window carries the program's icon, file dialogs fit their
// columns, and a start check lets `make test` see that the program's window comes up.
#pragma once

#include "platform/language.h"

#include <QLocale>
#include <QString>
#include <QVariant>

class QAbstractProxyModel;
class QFileDialog;
class QModelIndex;

namespace platform {

// Called once, right after the application object is made. `program` is the executable's
// name: its icon is the resource ":/icons/<program>.svg", or the theme's icon of that name.
// With SUITE_START_CHECK set in the environment, the program writes
// "shown: icon=yes|no caption=<caption>" to stdout for every window it has shown once its
// event loop runs, and ends with status 0 (the start check of `make test`).
void SetUpDesktopLook(const QString& program, Language language);

// Qt's own texts (file, print and message dialogs, standard buttons) in `language`, and the
// default locale in it too (the file types, sizes and dates Qt's dialogs show); may be called
// again to switch. False when Qt's translations for it are not installed. What follows the
// user's regional settings (decimal separator, the date in a head line) keeps asking
// QLocale::system().
bool UseQtLanguage(Language language);

// The locale of a program that speaks `language`: the system's when it is of that language
// (de_AT, en_GB), else German of Germany or English of the United States.
QLocale ProgramLocale(Language language);

// Every time the dialog has loaded a folder, its detail columns are made as wide as their
// contents and the dialog as wide as they need, as far as the screen allows.
void FitFileDialogColumns(QFileDialog& dialog);

// What a model between a file dialog and Qt's file model shows at `index` so that sizes and
// dates read in the default locale; an invalid value where Qt's own text stands. A file
// dialog's own proxy model (one that filters) answers data() with it first.
QVariant LocalizedFileText(const QAbstractProxyModel& proxy, const QModelIndex& index, int role);

// Shows sizes and dates of the dialog's files in the default locale (Qt's file model writes
// them in the system's, which here is C: "136 bytes", "25 Dec 2026"), and makes its side bar
// as wide as its entries. Every file dialog of the suite gets it.
void LocalizeFileDialog(QFileDialog& dialog);

}  // namespace platform
