// Where the marked-text token kind plugs into the string tokens: the base
// tokens' marking appends and DW_String::appendStdString create it here.
#include "dw_string.h"

DW_StringToken* DW_newMarkedToken(uint32_t)
{
    return nullptr; // no marked-text kind in the library yet: marks are dropped
}
