#pragma once
// The setup windows' forms, built the same way in each: named rows of labels
// and fields with expanding spacers between them, and the Update, OK, Cancel
// and Apply row under the list. Texts are translated in the form's context.

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace Zp2d {

// A heading over one column of a list whose lines are laid out in a
// fixed-pitch font: the characters [first, end) of every line, and whether
// the column's values are right-aligned in it (numbers) or left-aligned.
struct ColumnHeading {
    QLabel* label;
    int first;
    int end;
    bool rightAligned;
};

// Lays the row out anew so that each heading stands over its column of the
// list, as wide as the column and aligned as its values: spacers that only
// stretch put a heading over the neighbouring column's values.
void alignColumnHeadings(QHBoxLayout* row, QListWidget* list, const std::vector<ColumnHeading>& headings);

class SetupForm {
public:
    // Sizes and titles the dialog and gives it the top layout.
    SetupForm(QDialog* dialog, const char* context, const char* title, int width, int height);

    QString text(const char* source) const;
    QVBoxLayout* top() const { return mTop; }
    // A new row at the bottom of the top layout.
    QHBoxLayout* row(const char* name);
    QLabel* label(const char* name, const char* text);
    // The rows' list, "mpList", in the lists' fixed-pitch font.
    QListWidget* list();
    // A heading label (object name, text) over the columns [first, end) of
    // the list's lines, right-aligned as numbers are or left-aligned.
    struct Heading {
        const char* name;
        const char* text;
        int first;
        int end;
        bool rightAligned;
    };
    // The row of the list's column headings, just above the list.
    QHBoxLayout* headings(const char* rowName, QListWidget* list, std::initializer_list<Heading> labels);
    // A label and its field at the end of the row, after a spacer when
    // the row has widgets already and spaced is set.
    QLineEdit* field(QHBoxLayout* row, const char* labelName, const char* text, const char* fieldName,
                     bool spaced = false);
    // Expanding, at least width by height.
    static void spacer(QHBoxLayout* row, int width = 20, int height = 20);
    template <typename W>
    static W* named(W* widget, const char* name)
    {
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    struct Buttons {
        QPushButton* update;
        QPushButton* ok;
        QPushButton* cancel;
        QPushButton* apply;
    };
    // Update (Alt+U), a spacer of the given size, OK (the default), Cancel and Apply (Alt+A).
    Buttons buttons(const char* rowName, int spacerWidth = 20, int spacerHeight = 20);

private:
    QDialog* mDialog;
    const char* mContext;
    QVBoxLayout* mTop;
};

} // namespace Zp2d
