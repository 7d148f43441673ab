#pragma once
// The setup windows' forms, built the same way in each: named rows of labels
// and fields with expanding spacers between them, and the Update, OK, Cancel
// and Apply row under the list. Texts are translated in the form's context.

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace Zp2d {

class SetupForm {
public:
    // Sizes and titles the dialog and gives it the top layout.
    SetupForm(QDialog* dialog, const char* context, const char* title, int width, int height);

    QString text(const char* source) const;
    QVBoxLayout* top() const { return mTop; }
    // A new row at the bottom of the top layout.
    QHBoxLayout* row(const char* name);
    QLabel* label(const char* name, const char* text);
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
