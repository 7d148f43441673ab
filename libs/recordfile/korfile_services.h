#pragma once
// What the record-file library uses of the utility library: messages, the
// format-error counter, process exit and the global lock.

#include <utility/dw_exit.h>
#include <utility/dw_message.h>
#include <utility/dw_string.h>
