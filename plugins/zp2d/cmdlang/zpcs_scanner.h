#pragma once
// Scanner of the 2D command language: turns one 8-bit text into tokens for
// the parser. It only ever reads in-memory copies of the texts handed to the
// evaluator, never a file or a console. A scan buffer is current until another
// one is switched in, so a parse started inside another one can hand the outer
// input back when it ends.

#include <zp2d/cmdlang/zpcs_tokens.h>

#include <cstddef>
#include <string>

namespace Zp2d {

// A token's text value holds at most this many bytes (the language's 512-byte
// value area less its terminating zero).
constexpr int kZpcsTextMax = 511;
// A string's value keeps at most this many characters between the quotes: its
// matched text, quotes included, must fit the value area.
constexpr int kZpcsStringMax = kZpcsTextMax - 2;

// The semantic value of one token or grammar symbol: INT uses intValue, FLOAT
// and expressions doubleValue, STRING, ONOFF and COMMENT text.
struct ZpcsSemantic {
    int intValue = 0;
    double doubleValue = 0.0;
    std::string text;
};

struct ZpcsBuffer;

// Whether the word is one of the language's keywords as a whole (a statement
// may begin with it).
bool zpcs_isKeyword(const std::string& word);
// The keyword's first spelling ("color" for the code "colour" shares), or
// null for a code that is no keyword.
const char* zpcs_keywordSpelling(int code);

// The next token's code; 0 at the end of the input or without a current
// buffer. Fills the value of INT, FLOAT, STRING, ONOFF and COMMENT tokens.
int zpcs_yylex(ZpcsSemantic& value);

// Copies the bytes into a new buffer (followed by two zero bytes) and makes it
// the current input. The input ends at the length or at a zero byte.
ZpcsBuffer* zpcs_yy_scan_bytes(const char* bytes, int length);
ZpcsBuffer* zpcs_yy_current_buffer();
// Null leaves the scanner without input.
void zpcs_yy_switch_to_buffer(ZpcsBuffer* buffer);
// Deleting the current buffer leaves the scanner without input.
void zpcs_yy_delete_buffer(ZpcsBuffer* buffer);

// Where the comment that ends the line begins: the offset of the blanks
// before the "#" that the scanner takes with the rest of the line as one
// comment token (a "#" inside a quoted string is none), or the length when
// the line has no comment. The current buffer stays current.
size_t zpcs_commentStart(const char* bytes, size_t length);

} // namespace Zp2d
