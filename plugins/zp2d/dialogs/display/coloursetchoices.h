#pragma once
// The colour-set combo boxes of the layer dialogs: which codes each dialog
// offers, in the fixed order, and how a combo entry maps to the code stored
// in a display record. The dialogs only store codes; the renderers turn
// them into colours.

class QComboBox;

namespace Zp2d {

// The entry lists the dialogs offer.
enum ColourSetChoices : int {
    ColourSetsOfLines = 0,    // codes 0-9 ("Random" last)
    ColourSetsOfLayers = 1,   // codes 0-8 (vectors, light rays)
    ColourSetsOfContours = 2, // codes 0-8, then "Custom" (code 10)
};

// The code of the contour sets' custom colours and the entry that shows it.
constexpr int kCustomColourSetCode = 10;
constexpr int kCustomColourSetEntry = 9;

// Clears the combo and adds the names of the choices, translated in the
// dialog's context ("LinesDlg", "VectorsDlg", "LightDlg", "ContoursDlg").
// The entries carry no item data.
void fillColourSetCombo(QComboBox* combo, ColourSetChoices choices, const char* context);
// The entry that shows a stored code (the contours' code 10 is entry 9).
int colourSetEntryOf(ColourSetChoices choices, int code);
// The code stored for an entry (the contours' entry 9 is code 10).
int colourSetCodeOf(ColourSetChoices choices, int entry);

} // namespace Zp2d
