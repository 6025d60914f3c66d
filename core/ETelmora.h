#pragma once
// The programs' exception lives with the database layer, whose failures it
// carries as its cause.
#include "platform/db/ETelmora.h"
