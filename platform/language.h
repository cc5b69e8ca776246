// The language of the texts a shared routine builds for a program's messages: German for
// the printers and the composer, English for the viewer, either for the launcher.
#pragma once

namespace platform {

enum class Language { German, English };

}  // namespace platform
