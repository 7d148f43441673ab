#pragma once
// What the record-file library uses of the utility library: messages, the
// format-error counter, process exit and the global lock.

#include <dw_exit.h>
#include <dw_message.h>
#include <dw_string.h>
