#pragma once
// The quantity list of the display dialogs: a list widget on which a
// right-button press neither selects nor moves the current item, so that a
// context menu can open over the selection as it is.

#include <QListWidget>

namespace Zp2d {

class QtZpListBox : public QListWidget {
public:
    explicit QtZpListBox(QWidget* parent = nullptr) : QListWidget(parent) {}
    ~QtZpListBox() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace Zp2d
