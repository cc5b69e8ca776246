// The language of the texts a shared routine builds for a program's messages: German for
// the printers and the composer, English for the viewer, either for the launcher.
#pragma once

namespace platform {

enum class Language { German, English };

// The language the program speaks, set once at start (the launcher sets it again when its
// command line asks for English). Messages built deep down, where no caller passes a
// language (a failed system call, a printer program's end), use it. English until set.
void SetProgramLanguage(Language language);
Language ProgramLanguage();

}  // namespace platform
