/*
 * A BoundLineEdit with followsFieldMask switched off at construction.
 */
#include "host/controls/maskedit.h"

namespace host {

MaskEdit::MaskEdit(QWidget* parent) : BoundLineEdit(parent)
{
    followsFieldMask = false;
}

}  // namespace host
