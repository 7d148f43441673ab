#pragma once
// Line and number reading shared by the text loaders of the data layer. Lines
// are read whole (a line is never split, whatever its length) and decoded as
// UTF-8 up to the first NUL byte; numbers are read in the C locale.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

// The next physical line with its line end; empty at the end of the device.
QByteArray ktf_rawline(QIODevice* device);
// UTF-8 up to the first NUL byte.
QString ktf_decodeline(const QByteArray& raw);
// Both of the above.
QString ktf_readline(QIODevice* device);
// Back to the start; false when the device cannot seek.
bool ktf_rewind(QIODevice* device);
// Why a text loader cannot take the device's text as whole, or empty: a NUL
// byte (binary data, or a block lost in a crash: a line is read up to it, so
// the rest of the line would be lost). A last line without its line end is
// text like any other: the loaders read it, and a file cut short is caught
// where it leaves a declared count or a continued line unmet. The text
// loaders refuse such a file with this reason before reading anything.
// Seekable devices only (empty for others); the position is kept.
QString ktf_textproblem(QIODevice* device);

// A decimal number in the C locale, surrounding white space allowed; *ok
// false (and 0) for anything else, infinities and NaN included.
double ktf_todouble(const QString& text, bool* ok = nullptr);
// A base-10 int; 0 when the text is not one (or out of range).
int ktf_toint(const QString& text, bool* ok = nullptr);
// Split at every single character of `separator`, empty parts kept.
QStringList ktf_splitkeep(const QString& text, QChar separator);
