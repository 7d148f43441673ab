// Where the marked-text token kind plugs into the string tokens: the base
// tokens' marking appends and DW_String::appendStdString create it here.
#include <utility/dw_string.h>
#include <utility/dw_stringquoted.h>

DW_StringToken* DW_newMarkedToken(uint32_t capacity)
{
    return new DW_StringTokenQuoted(capacity);
}
