#pragma once
// Collators that order digit runs by value ("item2" before "item10").

#include <QCollator>

namespace Zp5d {

// A collator for the default locale (English for the C locale) with numeric ordering, punctuation not
// ignored and the given case sensitivity.
QCollator makeNaturalSortCollator(Qt::CaseSensitivity cs);

// One of two natural-order collators of the calling thread, made on its first call.
const QCollator& NaturalSortCollator(Qt::CaseSensitivity cs);

} // namespace Zp5d
