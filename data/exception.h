#pragma once

// The exception types now live in base/ and beside the record sets; kept for includes not yet
// moved.
#include "base/exception.h"
