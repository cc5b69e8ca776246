// The user's regional number settings, as far as the programs' number texts need them.
#pragma once

namespace platform {

// The decimal separator of the user's locale (QLocale::system()), read on the first call and
// kept for the rest of the run. A separator that is not a single ASCII character gives '.'.
char SystemDecimalSeparator();

}  // namespace platform
