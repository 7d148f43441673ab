// Where the marked-text token kind plugs into the string tokens: the base
// tokens' marking appends and DW_String::appendStdString create it here.
#include "dw_string.h"
#include "dw_stringquoted.h"

DW_StringToken* DW_newMarkedToken(uint32_t capacity)
{
    return new DW_StringTokenQuoted(capacity);
}
