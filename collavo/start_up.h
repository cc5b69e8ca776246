// What Collavo's main does first, window or batch: broken pipes of a printer program come
// back as write errors, the coarse WinMath variant is the program's, and numbers in the job
// get a point.
#pragma once

namespace collavo {

void StartUp();

}  // namespace collavo
