#pragma once

// The error types live on the lowest floor (platform), which throws them too; the floors
// above keep naming them through base.
#include "platform/luerror.h"
