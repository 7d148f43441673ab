#pragma once
// The last base of a dialog class that reopens where the last dialog of its
// class was destroyed. One rectangle per class, kept in memory for the run
// only: nothing reaches the settings store, so every run starts with each
// dialog's default placement.

#include <QRect>
#include <QTimer>
#include <QWidget>

namespace Zp5d {

template <class T>
class TPersistentGeometry {
public:
    // The rectangle the next dialog of the class gets; invalid until one was
    // destroyed.
    static QRect savedGeometry() { return saved(); }

protected:
    // Runs after the QDialog base, before the dialog's own constructor body.
    // The restore waits for the event loop, so that it overrides the form's
    // size and the placement Qt gives a newly shown dialog; the dialog is the
    // timer's context, so a dialog destroyed first never receives it.
    TPersistentGeometry()
    {
        if (!saved().isValid())
            return;
        QWidget* dialog = widget();
        QTimer::singleShot(0, Qt::PreciseTimer, dialog, [dialog]() { dialog->setGeometry(saved()); });
    }

    // Runs after the dialog's destructor body, while the widget still has
    // its geometry; kept however the dialog ended.
    ~TPersistentGeometry() { saved() = widget()->geometry(); }

    TPersistentGeometry(const TPersistentGeometry&) = delete;
    TPersistentGeometry& operator=(const TPersistentGeometry&) = delete;

private:
    static QRect& saved()
    {
        static QRect rect; // default: invalid
        return rect;
    }

    // The dialog's widget part. T's own construction has not finished when
    // the constructor asks, so no check of T's dynamic type may run here.
    __attribute__((no_sanitize("vptr"))) QWidget* widget() { return static_cast<T*>(this); }
};

} // namespace Zp5d
