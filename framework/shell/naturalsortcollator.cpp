#include <framework/shell/naturalsortcollator.h>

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
    // One pair per thread: a collator is not safe to share between threads
    // (the 3D geometry sorts its quantities on a build thread).
    static thread_local const QCollator sensitive = makeNaturalSortCollator(Qt::CaseSensitive);
    static thread_local const QCollator insensitive = makeNaturalSortCollator(Qt::CaseInsensitive);
    return cs == Qt::CaseSensitive ? sensitive : insensitive;
}

} // namespace Zp5d
