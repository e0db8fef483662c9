/*
 * Adds nothing to BoundLineEdit, whose default already follows the field's mask.
 */
#include "host/controls/dbedit.h"

namespace host {

DBEdit::DBEdit(QWidget* parent) : BoundLineEdit(parent) {}

}  // namespace host
