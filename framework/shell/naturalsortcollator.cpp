#include "naturalsortcollator.h"

namespace Zp5d {

QCollator makeNaturalSortCollator(Qt::CaseSensitivity cs)
{
    // The C locale would make the collator a plain code-point compare that
    // ignores numeric mode; English orders like the neutral default instead.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator{locale};
    collator.setNumericMode(true);
    collator.setIgnorePunctuation(false);
    collator.setCaseSensitivity(cs);
    return collator;
}

const QCollator& NaturalSortCollator(Qt::CaseSensitivity cs)
{
    static const QCollator sensitive = makeNaturalSortCollator(Qt::CaseSensitive);
    static const QCollator insensitive = makeNaturalSortCollator(Qt::CaseInsensitive);
    return cs == Qt::CaseSensitive ? sensitive : insensitive;
}

} // namespace Zp5d
