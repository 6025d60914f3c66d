// ETelmora is header-only; this unit gives the core library a translation unit
// of its own until the core's other sources land.
#include "core/ETelmora.h"
