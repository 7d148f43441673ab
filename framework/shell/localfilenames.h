#pragma once
// File names are bytes. Qt turns them into text and back with the locale's
// codec (QFile::decodeName, QFile::encodeName); with a UTF-8 locale a name
// that is not valid UTF-8 (an older file named in Latin-1) would come back
// with its bytes replaced, and the file could never be opened. The codec
// installed here decodes UTF-8 as usual and keeps every byte that is not
// valid UTF-8 as a character of its own (U+DC80 to U+DCFF), which encodes
// back to the same byte: every name decodes and encodes to itself.

class QTextCodec;

namespace Zp5d {

// Makes the lossless codec the locale's codec when the locale's is UTF-8
// (other 8-bit locales already map every byte); idempotent. Called first
// thing at start-up, before any name from the command line is decoded.
void installFileNameCodec();

// The codec itself (for the tests).
QTextCodec* fileNameCodec();

} // namespace Zp5d
