// The interpreter library's published interface; its display header needs size_t declared.
#pragma once

#include <cstddef>

#include <ghostscript/gdevdsp.h>
#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>
