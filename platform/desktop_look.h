// How a program of the suite shows itself on the desktop: Qt's own dialogs speak the
// program's language, every window carries the program's icon, file dialogs fit their
// columns, and a start check lets `make test` see that the program's window comes up.
#pragma once

#include "platform/language.h"

#include <QString>

class QFileDialog;

namespace platform {

// Called once, right after the application object is made. `program` is the executable's
// name: its icon is the resource ":/icons/<program>.svg", or the theme's icon of that name.
// With SUITE_START_CHECK set in the environment, the program writes
// "shown: icon=yes|no caption=<caption>" to stdout for every window it has shown once its
// event loop runs, and ends with status 0 (the start check of `make test`).
void SetUpDesktopLook(const QString& program, Language language);

// Qt's own texts (file, print and message dialogs, standard buttons) in `language`; may be
// called again to switch. False when Qt's translations for it are not installed.
bool UseQtLanguage(Language language);

// Every time the dialog has loaded a folder, its detail columns are made as wide as their
// contents and the dialog as wide as they need, as far as the screen allows.
void FitFileDialogColumns(QFileDialog& dialog);

}  // namespace platform
