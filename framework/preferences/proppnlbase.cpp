/*
 * Gives panels their QWidget base; a parent passed in owns the panel.
 */
#include <framework/preferences/proppnlbase.h>

namespace Zp5d {

PropPnlBase::PropPnlBase(QWidget* parent)
    : QWidget(parent)
{
}

PropPnlBase::~PropPnlBase() = default;

} // namespace Zp5d
