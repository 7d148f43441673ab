/*
 * Fills a colour-set combo box for one kind of dialog and converts between combo entries and
 * stored codes. Codes 0 to 8 are added first and in order, so for them entry and code are the same
 * number. Only the contours' last entry breaks this, and the two conversion functions at the end
 * bridge that gap.
 */
#include <zp2d/dialogs/display/coloursetchoices.h>

#include <QComboBox>
#include <QCoreApplication>

namespace Zp2d {

namespace {

// The names of codes 0-9 in code order, then the custom set.
const char* const kNames[] = {QT_TRANSLATE_NOOP("ContoursDlg", "Blue To Red"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Red To Blue"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Rainbow"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Grays"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Reds"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Greens"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Blues"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Level Colors"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Level Fixed"),
                              QT_TRANSLATE_NOOP("LinesDlg", "Random"),
                              QT_TRANSLATE_NOOP("ContoursDlg", "Custom")};
constexpr int kNineSets = 9;   // codes 0-8, offered everywhere
constexpr int kRandomCode = 9; // lines only
// An index into kNames, not a colour-set code, although both happen to be 10.
constexpr int kCustomName = 10;

} // namespace

void fillColourSetCombo(QComboBox* combo, ColourSetChoices choices, const char* context)
{
    if (!combo)
        return;
    // The entries must start from an empty list, since their position alone tells the code.
    combo->clear();
    for (int code = 0; code < kNineSets; ++code)
        combo->addItem(QCoreApplication::translate(context, kNames[code]));
    if (choices == ColourSetsOfLines)
        combo->addItem(QCoreApplication::translate(context, kNames[kRandomCode]));
    else if (choices == ColourSetsOfContours)
        combo->addItem(QCoreApplication::translate(context, kNames[kCustomName]));
}

int colourSetEntryOf(ColourSetChoices choices, int code)
{
    // For contours, code 10 becomes entry 9 and code 4 stays 4. For lines, code 9 is "Random" and
    // stays 9.
    if (choices == ColourSetsOfContours && code == kCustomColourSetCode)
        return kCustomColourSetEntry;
    return code;
}

int colourSetCodeOf(ColourSetChoices choices, int entry)
{
    // The reverse step: contour entry 9 becomes code 10, and other entries pass unchanged.
    if (choices == ColourSetsOfContours && entry == kCustomColourSetEntry)
        return kCustomColourSetCode;
    return entry;
}

} // namespace Zp2d
